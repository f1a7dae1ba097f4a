// A refused request still reaches a requester that listens only to the
// endpoint's default notification: the validate operations set the default
// routing before they check what the item holds.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"

namespace {

using namespace endpoint_test;

class RefusalRouting : public EndpointService {};

TEST_F(RefusalRouting, OpenChannelVideoListWithoutColumn)
{
    expectRefused(kNotificationGotVideoList, [] {
        return OpenChannelExtend::requestOpenVideoList(dc(), std::make_shared<ChannelRequestItem>());
    });
}

TEST_F(RefusalRouting, CategoryVideoRequestsWithoutTheirIds)
{
    using namespace CategoryVideoExtend;
    expectRefused(kNotificationGotCategoryVideoDetailResult, [] { return requestCategoryVideoDetail(dc(), 0); });
    expectRefused(kNotificationGotVideoPlayInfo, [] {
        return requestVideoPlayInfoWithRequestItem(dc(), std::make_shared<VideoRequestItem>());
    });
    expectRefused(kNotificationGotUsingProductionData, [] { return requestVideoUsingProductionData(dc(), {}); });
}

} // namespace
