#pragma once
// The makers of the tablet control panel and loading view of this folder,
// as the tablet player screen takes them through QMPlayerTabletServices
// (they are its neighbours' defaults).
//
// Main thread only.
#include "Class/VideoPlayer/QMPlayerControlPanelInterface.h"

namespace QMPlayerControlPanels {
QMPlayerControlPanelFactory tabletControls();
} // namespace QMPlayerControlPanels
