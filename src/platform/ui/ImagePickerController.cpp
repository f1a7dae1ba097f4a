/*
 * Lists the files of one folder in a table and turns a chosen row into an info map for the
 * delegate. numberOfRowsInSection() scans the folder through movies() or pictures(), which both
 * refill the shared m_listed; the cells and the pick methods then index into that list, so a row
 * number stands for the file the user saw. A movie is passed on as the URL of a copied file, a
 * picture as a decoded QImage. Calling movies() or pictures() from elsewhere also replaces the
 * list behind the table.
 */
#include "platform/ui/ImagePickerController.h"

#include "platform/foundation/AppFolders.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace platform::ui {

namespace {
const QStringList& imagePickerMovieSuffixes()
{
    // Lower case and without the dot, because the lookups compare against a lowered QFileInfo
    // suffix: "Clip.MOV" gives "mov" and matches.
    static const QStringList suffixes{QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4v"),
                                      QStringLiteral("3gp"), QStringLiteral("mkv"), QStringLiteral("avi")};
    return suffixes;
}
const QStringList& imagePickerPictureSuffixes()
{
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("bmp"), QStringLiteral("gif")};
    return suffixes;
}
} // namespace

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type)
{
    return type != ImagePickerSourceType::Camera;
}

QStringList ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType type)
{
    if (!isSourceTypeAvailable(type))
        return {};
    return {QString::fromLatin1(kImagePickerMovieType), QString::fromLatin1(kImagePickerImageType)};
}

bool ImagePickerController::isPictureFile(const QString& path)
{
    // Judged by the name alone, from the text after the last dot; the file need not exist or hold
    // a picture. pickPictureAtIndex() finds that out when it decodes.
    return imagePickerPictureSuffixes().contains(QFileInfo(path).suffix().toLower());
}

bool ImagePickerController::isMovieFile(const QString& path)
{
    return imagePickerMovieSuffixes().contains(QFileInfo(path).suffix().toLower());
}

bool ImagePickerController::isVideoAtPathCompatibleWithSavedPhotosAlbum(const QString& path)
{
    // isMovieFile() looks only at the name, so isFile() is needed to turn away a missing path or a
    // folder called "x.mov".
    return QFileInfo(path).isFile() && isMovieFile(path);
}

bool ImagePickerController::saveVideoAtPathToSavedPhotosAlbum(const QString& path, const QString& libraryFolder)
{
    // The file is tested before mkpath() runs, so a refused file leaves no new folder behind.
    // mkpath() also succeeds when the folder already exists.
    if (!isVideoAtPathCompatibleWithSavedPhotosAlbum(path) || libraryFolder.isEmpty()
        || !QDir().mkpath(libraryFolder))
        return false;
    const QFileInfo source(path);
    QString target = libraryFolder + QLatin1Char('/') + source.fileName();
    // QFile::copy does not overwrite, so a free name is looked for first. With "clip.mov" and
    // "clip-1.mov" taken, n reaches 2 and the target is "clip-2.mov"; completeBaseName() keeps
    // inner dots, so "a.b.mov" becomes "a.b-1.mov".
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = libraryFolder + QLatin1Char('/') + source.completeBaseName() + QStringLiteral("-%1.").arg(n)
            + source.suffix();
    return QFile::copy(path, target);
}

void ImagePickerController::setLibrary(const QString& folder, std::function<double(const QString&)> durationOf,
                                       std::function<QString(const QString&)> referenceURLOf)
{
    m_folder = folder;
    m_durationOf = std::move(durationOf);
    m_referenceURLOf = std::move(referenceURLOf);
}

QStringList ImagePickerController::movies() const
{
    // Emptied before the checks, so that a source, media type or folder that offers nothing also
    // leaves no old rows for the cells and picks.
    m_listed.clear();
    if (!isSourceTypeAvailable(m_sourceType) || !m_mediaTypes.contains(QString::fromLatin1(kImagePickerMovieType))
        || m_folder.isEmpty())
        return m_listed;
    const QFileInfoList files = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!isMovieFile(file.filePath()))
            continue;
        // A movie exactly at the limit stays: with 600, one of 600 s is listed and one of 600.5 s
        // is not. A limit of 0 or less means no limit, and the duration function is then not
        // called.
        if (m_durationOf && m_maximumDuration > 0 && m_durationOf(file.filePath()) > m_maximumDuration)
            continue;
        m_listed << file.filePath();
    }
    return m_listed;
}

bool ImagePickerController::pickMovieAtIndex(int index)
{
    // The list as last shown is used rather than a new scan, so the index keeps its meaning when
    // files have been added since. Only an empty list is scanned here, which lets a pick work
    // before the table has counted its rows.
    const QStringList list = m_listed.isEmpty() ? movies() : m_listed;
    if (index < 0 || index >= list.size())
        return false;
    const QString original = list.at(index);
    // The receiver takes the file over (it may move it): it gets a copy.
    const QString copy = platform::folders::ensureFolder(platform::folders::tmp()) + QLatin1Char('/')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') + QFileInfo(original).suffix();
    // The UUID in the name keeps two picks of one movie apart. A failed copy, such as of an
    // original deleted since the listing, returns false and the delegate hears nothing.
    if (!QFile::copy(original, copy))
        return false;
    QVariantMap info{{QString::fromLatin1(kImagePickerMediaURL), QUrl::fromLocalFile(copy)},
                     {QString::fromLatin1(kImagePickerMediaType), QString::fromLatin1(kImagePickerMovieType)}};
    // Worked out from the original, since the copy is not in the library. Without the function the
    // key is left out of the map.
    if (m_referenceURLOf)
        info.insert(QString::fromLatin1(kImagePickerReferenceURL), m_referenceURLOf(original));
    // With no delegate to take the copy over, it is removed at once so that it does not pile up in
    // the temporary folder; the pick still counts as done.
    if (auto* d = m_delegate.get())
        d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    else
        QFile::remove(copy);
    return true;
}

QStringList ImagePickerController::pictures() const
{
    // Fills the same m_listed as movies(), so the two lists replace each other. The duration limit
    // plays no part here.
    m_listed.clear();
    if (!isSourceTypeAvailable(m_sourceType) || !wantsPictures() || m_folder.isEmpty())
        return m_listed;
    for (const QFileInfo& file : QDir(m_folder).entryInfoList(QDir::Files, QDir::Name))
        if (isPictureFile(file.filePath()))
            m_listed << file.filePath();
    return m_listed;
}

bool ImagePickerController::pickPictureAtIndex(int index)
{
    const QStringList list = m_listed.isEmpty() ? pictures() : m_listed;
    if (index < 0 || index >= list.size())
        return false;
    // Listing went by suffix only; this is where the content is tested. A text file named "a.png"
    // has a row but decodes to a null image, and the pick returns false without calling the
    // delegate.
    const QImage original(list.at(index));
    if (original.isNull())
        return false;
    QVariantMap info{{QString::fromLatin1(kImagePickerMediaType), QString::fromLatin1(kImagePickerImageType)},
                     {QString::fromLatin1(kImagePickerOriginalImage), original}};
    if (m_allowsEditing) {
        // The largest centred square: a 640 x 480 picture gives side 480, cut from x = (640 - 480)
        // / 2 = 80 and y = 0.
        const int side = std::min(original.width(), original.height());
        info.insert(QString::fromLatin1(kImagePickerEditedImage),
                    original.copy((original.width() - side) / 2, (original.height() - side) / 2, side, side));
    }
    if (auto* d = m_delegate.get())
        d->imagePickerControllerDidFinishPickingMediaWithInfo(this, info);
    return true;
}

void ImagePickerController::cancel()
{
    if (auto* d = m_delegate.get())
        d->imagePickerControllerDidCancel(this);
}

void ImagePickerController::loadView()
{
    auto* table = new TableView(Rect(0, 0, 320, 480));
    table->setDataSource(this, this);
    table->setDelegate(this, this);
    setView(table);
}

int ImagePickerController::numberOfRowsInSection(TableView* table, int)
{
    // Pictures win when both media types are asked for, so one list never mixes the two kinds.
    // didSelectRowAtIndexPath() makes the same test and must stay in step with it.
    const int count = int((wantsPictures() ? pictures() : movies()).size());
    // An empty library says so instead of showing a blank list.
    const bool sayEmpty = count == 0 && !m_emptyText.isEmpty();
    // Built once, at the first count that has something to say. m_emptyLabel is a QPointer, so if
    // the label is destroyed it turns null and a new page is made here.
    if (sayEmpty && !m_emptyLabel && table) {
        // The words keep a margin from the list's edges, so that a long
        // folder path in them wraps there instead of running to the edges.
        constexpr double kMargin = 16;
        auto* page = new View(table->bounds());
        page->setBackgroundColor(Qt::white);
        // The clamp matters for a table narrower than the two margins: 20 points wide would give
        // -12. A 320 point table gives a label of 288.
        auto* label = new Label(Rect(kMargin, 0, std::max(0.0, table->bounds().width() - 2 * kMargin),
                                     table->bounds().height()));
        label->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreakMode::WordWrap);
        label->setTextColor(QColor(90, 90, 90));
        label->setBackgroundColor(Qt::transparent);
        page->addSubview(label);
        table->setBackgroundView(page);
        m_emptyLabel = label;
    }
    // Done at every count, so a text changed later appears with the next one and the page goes
    // away once files turn up. The label is hidden as well as the page because shownEmptyText()
    // asks the label itself.
    if (m_emptyLabel) {
        m_emptyLabel->setText(m_emptyText);
        if (View* page = m_emptyLabel->superview())
            page->setHidden(!sayEmpty);
        m_emptyLabel->setHidden(!sayEmpty);
    }
    return count;
}

QString ImagePickerController::shownEmptyText() const
{
    return m_emptyLabel && !m_emptyLabel->isHidden() ? m_emptyLabel->text() : QString();
}

TableViewCell* ImagePickerController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    static const QString identifier = QStringLiteral("ImagePickerItem");
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
    // m_listed can be refilled between the row count and this call, so the row is checked against
    // its present size.
    if (indexPath.row >= 0 && indexPath.row < m_listed.size())
        cell->textLabel()->setText(QFileInfo(m_listed.at(indexPath.row)).fileName());
    return cell;
}

void ImagePickerController::didSelectRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    if (wantsPictures())
        pickPictureAtIndex(indexPath.row);
    else
        pickMovieAtIndex(indexPath.row);
}

} // namespace platform::ui
