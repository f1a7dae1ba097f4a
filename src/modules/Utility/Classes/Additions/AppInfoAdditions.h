#pragma once
// Where each kind of data lives in the application's home, product
// information from the bundle, and the shared reason mask that keeps the
// screen awake.
//
// Folders (below the application's home; "Library" is Library):
//   documentPath            Documents
//   cachesPath              Library/Caches
//   temporaryPath           tmp
//   offlineDataPath         Library/PrivateDocuments              created, kept out of backups
//   upLoadVideoDataPath     Library/PrivateDocuments/UploadVideo  created, kept out of backups
//   personalSpaceDataPath   Library/PrivateDocuments/PersonalSpace created, kept out of backups
//   userInfoPath            Library/UserInfo                      created (and then kept out of backups)
// The three offline folders answer a null QString when the folder cannot be
// made (a plain file in the way is removed first); userInfoPath answers its
// path in any case.
#include <QString>

namespace AppInfoAdditions {

QString documentPath();
QString cachesPath();
QString temporaryPath();
QString offlineDataPath();
QString upLoadVideoDataPath();
QString personalSpaceDataPath();
QString userInfoPath();

// The product id: the one set here, else the information key "appid_iPad" on
// a tablet ("appid_iPhone" on a phone), then "appid", then "000000".
void setProductId(const QString& productId);
QString productId();
// The bundle's version (CFBundleVersion) and display name (CFBundleDisplayName).
QString productVersion();
QString displayName();

// Reasons for keeping the screen awake, one bit each.
enum IdleTimerReason : unsigned {
    IdleTimerReasonPlayer = 1,        // the player screen is loaded or in full screen
    IdleTimerReasonDownload = 2,      // a download runs and the setting asks for it
    IdleTimerReasonWirelessShare = 8, // a wireless-share transfer waits or runs
};
// Adds (disable = true) or removes the reason bits; the platform's idle timer
// is disabled exactly while any reason remains, so callers never cancel each
// other's reasons.
void idleTimerDisabled(bool disable, unsigned reasons);
unsigned idleTimerReasonMask();

} // namespace AppInfoAdditions
