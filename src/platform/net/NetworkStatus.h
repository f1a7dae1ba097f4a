#pragma once
// The state of the network as the client sees it. The values are those the
// client sends and stores (0 no network, 1 Wi-Fi, 2 cellular).
namespace platform {

enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

} // namespace platform
