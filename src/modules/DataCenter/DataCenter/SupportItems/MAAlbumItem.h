#pragma once
// One picture of a music album's slide show: it loads its image once
// through the HTTP client (optionally into the permanent store, so that a
// downloaded album keeps it through cache clearing), tells observers when
// the image is ready, and can delete its stored copy.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QUrl>

#include <memory>

// Posted with the item as object on a later pass of the main event loop
// after its picture became ready.
inline constexpr const char* MAAlbumItemLoadImageDidFinishNotification = "MAAlbumItemLoadImageDidFinishNotification";

class MAAlbumItem : public NimbHTTPRequestDelegate {
public:
    // Only addresses beginning "http://" are taken.
    explicit MAAlbumItem(const QString& pictureURL);
    ~MAAlbumItem() override;
    MAAlbumItem(const MAAlbumItem&) = delete;
    MAAlbumItem& operator=(const MAAlbumItem&) = delete;

    // Nothing when the picture is there, there is no address or a load runs.
    void loadPictureWithPermanentDownload(bool permanent);
    void cancelLoad();
    // Removes the stored copy of the address from the permanent store.
    void deletePicture();
    void postNotification();
    bool isPicutreReady() const { return imagePrepared; }

    void requestFinished(NimbHTTPRequest& request) override;
    void requestFailed(NimbHTTPRequest& request) override;

    QImage picture;
    QUrl pictureURL;
    bool imagePrepared = false;
    int currentIndex = 0;
    NimbHTTPRequest::Ptr picReqeust;
};

namespace MAUtil {

// Scales a picture about the centre of its target frame (half sizes rounded
// to whole points).
QTransform layerTransformForScale(double scale, const QRectF& targetFrame);

} // namespace MAUtil
