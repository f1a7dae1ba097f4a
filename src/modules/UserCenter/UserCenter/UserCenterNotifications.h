#pragma once
// The user centre's broadcasts, posted on the main thread with no object:
// after a login made an account current, and after the current user logged out.
inline constexpr const char* kQVUserLoginNotification = "QV_user_login_notification";
inline constexpr const char* kQVUserLogoutNotification = "__QV_user_logout_notification";
