#pragma once
// The state of the subscriber's monthly free-traffic package, numbered as the
// operator's answers, the saved subscriber record and the user defaults hold
// it: not known yet, not ordered, ordered, and cancelled but still in use
// until the month ends. A number outside these that an answer carries is kept
// as it came (the underlying type is fixed) and counts as none of them.
enum class CarrierSubscribeState : int { Unknown = -1, NotSubscribed = 0, Subscribed = 1, Cancelled = 2 };

// Ordered, or cancelled this month: the package is in use.
constexpr bool carrierPackageInUse(CarrierSubscribeState state)
{
    return state == CarrierSubscribeState::Subscribed || state == CarrierSubscribeState::Cancelled;
}
