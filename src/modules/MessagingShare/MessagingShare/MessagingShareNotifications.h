#pragma once
// Posted by the application when the messaging app opened it, with the
// opening address under kWeiXinShareAppURLKey; every living share wrapper
// hands it to the messaging app's interface.
inline constexpr const char* kWeiXinHandleOpenUrlNotification = "kWeiXinHandleOpenUrlNotification";
inline constexpr const char* kWeiXinShareAppURLKey = "kWeiXinShareAppURLKey";
