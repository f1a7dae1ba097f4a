/*
 * Stores the manager and the optional record callback for the inline methods.
 */
#include "modules/VideoPlayer/QMPlayerDataManager.h"

QMPlayerVideoManagerRequest::QMPlayerVideoManagerRequest(QMPlayerVideoManagerPtr manager, SaveRecord saveRecord)
    : m_manager(std::move(manager)), m_saveRecord(std::move(saveRecord))
{
}
