/*
 * Builds the about page's fixed views once and fills its single row from the update state held by
 * the configuration centre. After viewDidLoad, a notification of a new answer and the page's
 * coming into view both end in reloadUpdateInfo, which makes the table ask for its row again. The
 * page keeps no copy of the state: the row's text and the tap handler each read it anew.
 */
#include "Class/PersonalCenter/About/PersonalCenterAboutViewController.h"

#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {
const QColor kAboutTextColour(99, 100, 104);
}

PersonalCenterAboutViewController::PersonalCenterAboutViewController() = default;

PersonalCenterAboutViewController::~PersonalCenterAboutViewController() = default;

void PersonalCenterAboutViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    setupViews();
    // The callback holds a QPointer, which turns null when the page is deleted, so an answer that
    // comes afterwards is dropped and does not reach a dead object. The observer is added after
    // setupViews, when the table to reload exists.
    const QPointer<PersonalCenterAboutViewController> self(this);
    m_updateObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationGotUpdateResult), nullptr, [self](const platform::Notification&) {
            if (self)
                self->reloadUpdateInfo();
        });
}

// Each view is made only while its pointer is null. A QPointer also becomes null when its view is
// deleted, so another call makes just the views that are gone and leaves the rest as they are.
void PersonalCenterAboutViewController::setupViews()
{
    if (!m_logoImageView) {
        m_logoImageView = new ImageView(Rect(284.75, 123, 253.5, 63));
        m_logoImageView->setImage(Image::named(QStringLiteral("MyspaceAbout-Logo.png")));
    }
    if (!m_versionLabel) {
        m_versionLabel = new Label(Rect(336, 209, 150, 26));
        m_versionLabel->setText(QStringLiteral("iPad V%1").arg(ConfigurationCenter::sharedCenter().appVersion()));
        m_versionLabel->setFont(fonts::systemFont(22));
        m_versionLabel->setTextAlignment(TextAlignment::Center);
        m_versionLabel->setTextColor(kAboutTextColour);
        m_versionLabel->setBackgroundColor(Qt::transparent);
    }
    if (!m_tableView) {
        m_tableView = new TableView(Rect(0, 240, 823, 110), TableViewStyle::Grouped);
        m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
        m_tableView->setSeparatorColor(QColor(201, 201, 201));
        m_tableView->setBackgroundColor(Qt::transparent);
        m_tableView->setBackgroundView(nullptr);
        m_tableView->setOpaque(true);
        // The one row is 60 high with header and footer of height 0, which fits in the table's
        // 110, so there is nothing to scroll to.
        m_tableView->setScrollEnabled(false);
        m_tableView->setDataSource(this, this);
        m_tableView->setDelegate(this, this);
    }
    if (!m_infoLabel) {
        m_infoLabel = new Label(Rect(46, 360, 730, 108));
        m_infoLabel->setText(kDescription);
        m_infoLabel->setNumberOfLines(4);
        m_infoLabel->setFont(fonts::systemFont(15));
        m_infoLabel->setTextAlignment(TextAlignment::Left);
        m_infoLabel->setTextColor(kAboutTextColour);
        m_infoLabel->setBackgroundColor(Qt::transparent);
    }
    if (!m_copyrightLabel) {
        m_copyrightLabel = new Label(Rect(231, 574, 361, 50));
        m_copyrightLabel->setText(kCopyright);
        m_copyrightLabel->setNumberOfLines(2);
        m_copyrightLabel->setLineBreakMode(LineBreakMode::WordWrap);
        m_copyrightLabel->setFont(fonts::systemFont(15));
        m_copyrightLabel->setTextAlignment(TextAlignment::Center);
        m_copyrightLabel->setTextColor(kAboutTextColour);
        m_copyrightLabel->setBackgroundColor(Qt::transparent);
    }
    // Only views not already on the page are added, so a repeated call does not add them twice.
    for (View* v : std::initializer_list<View*>{m_logoImageView, m_versionLabel, m_tableView, m_infoLabel,
                                                m_copyrightLabel})
        if (v->superview() != view())
            view()->addSubview(v);
}

// Reads the state again whenever the page comes back, whether or not a notification arrived
// meanwhile.
void PersonalCenterAboutViewController::myViewWillAppear()
{
    reloadUpdateInfo();
}

// Can be called before the views exist: without a table it does nothing, and the first load of the
// table reads the current state anyway.
void PersonalCenterAboutViewController::reloadUpdateInfo()
{
    if (m_tableView)
        m_tableView->reloadData();
}

View* PersonalCenterAboutViewController::makeAccView()
{
    auto* acc = new View(Rect(0, 0, 160, 44));
    // Keeps the arrow at its fixed place and natural size if the accessory view itself is resized.
    acc->setAutoresizesSubviews(false);
    const Image arrow = Image::named(QStringLiteral("MyspaceSetting-Arrow.png"));
    auto* arrowView = new ImageView(arrow);
    arrowView->setFrame(Rect(124, 11, arrow.size().width, arrow.size().height));
    acc->addSubview(arrowView);
    return acc;
}

int PersonalCenterAboutViewController::numberOfRowsInSection(TableView*, int)
{
    return 1;
}

TableViewCell* PersonalCenterAboutViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("Cell");
    TableViewCell* cell = table->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        // The subtitle row of the platform centres a title without a
        // subtitle; the default row of this kit does that.
        cell = new TableViewCell(TableViewCellStyle::Default, identifier);
        cell->textLabel()->setTextColor(kAboutTextColour);
        cell->textLabel()->setFont(fonts::systemFont(18));
        cell->textLabel()->setBackgroundColor(Qt::transparent);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(QColor(235, 235, 236));
    }
    // A reused cell still carries the text and arrow of its last use. Both are cleared first, so a
    // state that matches no branch below leaves the row blank instead of showing an old answer.
    cell->textLabel()->setText(QString());
    cell->setAccessoryView(nullptr);
    if (indexPath.row != 0)
        return cell;
    const auto& config = ConfigurationCenter::sharedCenter();
    const int state = config.updateState();
    // States 1 and 2 offer the newer version: with latestVersion "5.1" the row ends in "V5.1" and
    // gets the arrow. State 0 alone does not prove that the client is current, because it is also
    // the state before an answer; hasUpdateAnswer tells the two apart, and without an answer the
    // row stays empty.
    if (state == 1 || state == 2) {
        cell->textLabel()->setText(QStringLiteral("升级到最新版本 V%1").arg(config.latestVersion()));
        cell->setAccessoryView(makeAccView());
    } else if (state == 0 && config.hasUpdateAnswer()) {
        cell->textLabel()->setText(QStringLiteral("已经是最新版本"));
    }
    return cell;
}

double PersonalCenterAboutViewController::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return 60;
}

double PersonalCenterAboutViewController::heightForHeaderInSection(TableView*, int)
{
    return 0;
}

double PersonalCenterAboutViewController::heightForFooterInSection(TableView*, int)
{
    return 0;
}

// A new view for each call, since the table takes it into its own view tree;
// heightForHeaderInSection gives it no height.
View* PersonalCenterAboutViewController::viewForHeaderInSection(TableView*, int)
{
    auto* clear = new View();
    clear->setBackgroundColor(Qt::transparent);
    return clear;
}

View* PersonalCenterAboutViewController::viewForFooterInSection(TableView*, int)
{
    auto* clear = new View();
    clear->setBackgroundColor(Qt::transparent);
    return clear;
}

void PersonalCenterAboutViewController::didSelectRowAtIndexPath(TableView*, const IndexPath&)
{
    // Without a known update the row does nothing; no version check starts here.
    if (ConfigurationCenter::sharedCenter().updateState() == 0)
        return;
    // Logged after the check above, so taps on a row without a known update are not counted.
    LogCenterPersonalCenterExtend::loggingClickCheckForUpdate();
    platform::service<PersonalCenterShell>()->showAppStoreUpdateVC();
}
