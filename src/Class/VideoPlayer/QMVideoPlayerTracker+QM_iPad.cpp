/*
 * Holds three process-wide values behind free functions: the pending play action code, the
 * descriptions of statistic keys and the report viewer. A code is stored by videoPlayerActionTrack
 * and cleared by actualSendPlayActionTracker, whatever the debug switch says. Descriptions and
 * reports ask the switch on each call, and reportLog uses the stored descriptions to label its
 * entry and cells.
 */
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/AlertView.h"

#include <QVariantMap>

namespace QM_iPad {

namespace {

int g_playActionCode = QMPlayActionNone;
std::optional<QVariantMap> g_descriptions; // made on first use
std::shared_ptr<TrackReportViewer> g_viewer;

// The pending code and the descriptions are forgotten with the other
// services between tests; the report viewer stays installed.
void forgetWithServices()
{
    // The static local registers the step once per process, however often a value is stored.
    static const auto step =
        platform::shutdown::addStep(platform::shutdown::Services, "tablet play tracking", [] { resetForTests(); });
    (void)step;
}

bool debugReportOn()
{
    return ConfigurationCenter::sharedCenter().isDebugPlayerReqortLog();
}

} // namespace

int playActionCode()
{
    return g_playActionCode;
}

void videoPlayerActionTrack(QMVideoPlayerTracker&, int code, const std::optional<PlayerVideoFacts>&)
{
    // 100001 and 100005 both pass; 100000 does not, so this call cannot clear a pending code.
    if (code >= QMPlayActionFromPage && code <= QMPlayActionPreviousButton) {
        forgetWithServices();
        g_playActionCode = code;
    }
}

void actualSendPlayActionTracker(QMVideoPlayerTracker&)
{
    g_playActionCode = QMPlayActionNone;
}

void setTrackItem(const QString& key, const QString& description)
{
    // Switching the report off hides stored descriptions without deleting them; they can be read
    // again once it is on.
    if (!debugReportOn())
        return;
    if (!g_descriptions) {
        forgetWithServices();
        g_descriptions = QVariantMap();
    }
    if (key.isEmpty() || description.isEmpty())
        return;
    // One description is never stored under a second key.
    for (const QVariant& stored : std::as_const(*g_descriptions))
        if (stored.toString() == description)
            return;
    // A known key gets its new text. With "a" stored as "Play", adding "b" as "Play" changes
    // nothing, while "a" as "Stop" replaces it.
    g_descriptions->insert(key, description);
}

std::optional<QString> trackItemDescription(const QString& key)
{
    if (!debugReportOn() || !g_descriptions || key.isEmpty() || !g_descriptions->contains(key))
        return std::nullopt;
    return g_descriptions->value(key).toString();
}

void setReportViewer(std::shared_ptr<TrackReportViewer> viewer)
{
    g_viewer = std::move(viewer);
}

std::shared_ptr<TrackReportViewer> reportViewer()
{
    return g_viewer;
}

void reportLog(const QString& title, const QVariant& info)
{
    if (!debugReportOn() || !info.isValid() || info.isNull())
        return;
    // Only a QVariantMap takes this path; its cells come out in key order.
    if (info.typeId() == QMetaType::QVariantMap) {
        TrackReportItem item;
        item.key = title;
        item.description = trackItemDescription(title);
        const QVariantMap map = info.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const QVariant& value = it.value();
            // Numbers and booleans are turned into text, 5 into "5" and true into "true"; other
            // values are passed on unchanged.
            const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                                || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Bool
                                || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong;
            item.cells << TrackReportCell{it.key(), number ? QVariant(value.toString()) : value,
                                          trackItemDescription(it.key())};
        }
        // Without a viewer the entry is dropped, and no alert replaces it.
        if (g_viewer) {
            g_viewer->reportLogItem(item);
            g_viewer->showLog(item);
        }
        return;
    }
    auto* alert = new platform::ui::AlertView(title, info.toString(), nullptr, nullptr, QStringLiteral("确定"));
    alert->show();
}

void resetForTests()
{
    g_playActionCode = QMPlayActionNone;
    g_descriptions.reset();
}

} // namespace QM_iPad
