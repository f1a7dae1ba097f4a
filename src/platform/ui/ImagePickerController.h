#pragma once
// The picker of videos the upload pages open. There is no camera here: the
// camera source is never available. The photo library is a folder of movie
// files; the picker lists those of the media type "public.movie" that are no
// longer than the maximum duration (measured by the caller's duration
// function, when it gives one) and hands the chosen one to its delegate as a
// copy in the temporary folder (the media URL, which the receiver may move)
// with the library address of the original (the reference URL). Saving to
// the saved-photos album copies a file into the library folder. Asked for
// the media type "public.image", it lists the pictures of the folder instead
// and hands the chosen one over as a picture, with its centred square as the
// edited picture when editing is allowed. Main thread.
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WeakRef.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace platform::ui {

class Label;

inline constexpr const char* kImagePickerMediaURL = "UIImagePickerControllerMediaURL";
inline constexpr const char* kImagePickerReferenceURL = "UIImagePickerControllerReferenceURL";
inline constexpr const char* kImagePickerMediaType = "UIImagePickerControllerMediaType";
inline constexpr const char* kImagePickerMovieType = "public.movie";
inline constexpr const char* kImagePickerImageType = "public.image";
inline constexpr const char* kImagePickerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr const char* kImagePickerEditedImage = "UIImagePickerControllerEditedImage";

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

class ImagePickerController;

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController* picker,
                                                                    const QVariantMap& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController* picker) = 0;
};

class ImagePickerController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT
public:
    ImagePickerController();
    ~ImagePickerController() override;

    // The camera is never available; the library and the album are.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    static QStringList availableMediaTypesForSourceType(ImagePickerSourceType type);
    // Copies a movie file into the library folder under its own name (a
    // free name when it is taken); false when it cannot.
    static bool saveVideoAtPathToSavedPhotosAlbum(const QString& path, const QString& libraryFolder);
    static bool isVideoAtPathCompatibleWithSavedPhotosAlbum(const QString& path);
    static bool isMovieFile(const QString& path);
    static bool isPictureFile(const QString& path);

    // The library: its folder, the seconds of a movie file (without it every
    // movie passes the duration limit) and the library address of a file.
    void setLibrary(const QString& folder, std::function<double(const QString&)> durationOf,
                    std::function<QString(const QString&)> referenceURLOf);
    QString libraryFolder() const { return m_folder; }

    ImagePickerSourceType sourceType() const { return m_sourceType; }
    void setSourceType(ImagePickerSourceType type) { m_sourceType = type; }
    QStringList mediaTypes() const { return m_mediaTypes; }
    void setMediaTypes(const QStringList& types) { m_mediaTypes = types; }
    double videoMaximumDuration() const { return m_maximumDuration; }
    void setVideoMaximumDuration(double seconds) { m_maximumDuration = seconds; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool on) { m_allowsEditing = on; }
    void setDelegate(ImagePickerControllerDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    // What the picker says in place of the list while the library offers
    // nothing (none: it shows the empty list).
    QString emptyLibraryText() const { return m_emptyText; }
    void setEmptyLibraryText(const QString& text) { m_emptyText = text; }
    // The text shown now, empty while there is something to choose.
    QString shownEmptyText() const;
    ImagePickerControllerDelegate* delegate() const { return m_delegate.get(); }

    // The movies offered (paths in file-name order).
    QStringList movies() const;
    // The user chose the movie at that index: the copy goes to the delegate.
    bool pickMovieAtIndex(int index);
    // The pictures offered when pictures are asked for (paths in file-name order).
    QStringList pictures() const;
    // The user chose the picture at that index: the picture (and its centred
    // square when editing is allowed) goes to the delegate; false for an
    // index out of the list or a file that is no picture.
    bool pickPictureAtIndex(int index);
    void cancel();

    void loadView() override;
    int numberOfRowsInSection(TableView* table, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath) override;

private:
    bool wantsPictures() const { return m_mediaTypes.contains(QString::fromLatin1(kImagePickerImageType)); }

    ImagePickerSourceType m_sourceType = ImagePickerSourceType::PhotoLibrary;
    QStringList m_mediaTypes{QString::fromLatin1(kImagePickerMovieType)};
    double m_maximumDuration = 600;
    bool m_allowsEditing = false;
    QString m_folder;
    std::function<double(const QString&)> m_durationOf;
    std::function<QString(const QString&)> m_referenceURLOf;
    WeakRef<ImagePickerControllerDelegate> m_delegate;
    mutable QStringList m_listed;
    QString m_emptyText;
    QPointer<Label> m_emptyLabel;
};

} // namespace platform::ui
