#pragma once
// The makers of the tablet control panel and loading view of this folder,
// as the tablet player screen takes them through the services root
// (they are the default of the QMPlayerControlPanelFactory slot).
//
// Main thread only.
#include "Class/VideoPlayer/QMPlayerControlPanelInterface.h"

namespace QMPlayerControlPanels {
QMPlayerControlPanelFactory tabletControls();
} // namespace QMPlayerControlPanels
