#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

QMPlayerTabletServices& QMPlayerTabletServices::shared()
{
    static QMPlayerTabletServices services;
    return services;
}

void QMPlayerTabletServices::reset()
{
    setShell(nullptr);
    setUserCenterRequests(nullptr);
    setAdvertManager(nullptr);
    m_adverts = {};
    m_detailPage = {};
    m_controls = {};
    m_boards = {};
}
