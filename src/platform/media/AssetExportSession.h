#pragma once
// Joining media files into one MPEG-4 file without re-encoding, over
// libavformat: a composition is a list of clips, each the time range from 0
// to a duration of every track of one file, placed one after another; an
// export session copies the packets of those ranges into the output file
// (stream copy), with their times moved to each clip's place.
//
// Times are value over time scale, as the files keep them: the duration of
// a file is its longest track in that track's own time scale.
//
// An export runs on the "media-export" thread (one for the process, stopped
// and joined at the Queues stage of shutdown); its completion runs on that
// thread once, after the status is final. Status, cancelling and the output
// settings may be used from any thread; set the output before exporting.
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {

struct MediaTime {
    qint64 value = 0;
    qint32 timescale = 0;
    bool isValid() const { return timescale > 0; }
    double seconds() const { return timescale > 0 ? double(value) / double(timescale) : 0.0; }
};

// The duration of the file at `path`; invalid (0 over 0) when it cannot be
// opened as media.
MediaTime assetDurationOfFile(const QString& path);

// One clip of a composition: [0, duration) of every track of the file.
struct CompositionClip {
    QString path;
    MediaTime duration;
};

class MutableComposition {
public:
    // Appends the clip at the end of the composition.
    void insertTimeRange(const QString& path, MediaTime duration) { m_clips.push_back({path, duration}); }
    const std::vector<CompositionClip>& clips() const { return m_clips; }
    // The clips' durations added up, in seconds.
    double durationSeconds() const;

private:
    std::vector<CompositionClip> m_clips;
};

// The one preset: every track copied unchanged.
inline constexpr const char* kExportPresetPassthrough = "Passthrough";

enum class ExportStatus { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
public:
    // None for a preset other than the passthrough one.
    static std::shared_ptr<AssetExportSession> create(const MutableComposition& composition, const QString& preset);
    ~AssetExportSession();
    AssetExportSession(const AssetExportSession&) = delete;
    AssetExportSession& operator=(const AssetExportSession&) = delete;

    // The output file; always written as MPEG-4.
    void setOutputPath(const QString& path);
    QString outputPath() const;
    // Only the first `seconds` of the composition are written (all of it by default).
    void setTimeRangeDuration(double seconds);

    // Starts the export on the export thread; `completion` runs there once
    // the export completed, failed or was cancelled. A second call does nothing.
    // The export fails when a clip does not open, or when its packets end
    // well before its duration (a file cut short): never a shorter film.
    void exportAsynchronously(std::function<void()> completion);
    // Ends the export under way, or the one not yet started, as cancelled.
    void cancelExport();

    ExportStatus status() const { return m_status.load(); }
    // What went wrong, for the log; empty unless failed.
    QString errorText() const;

private:
    explicit AssetExportSession(const MutableComposition& composition);
    void run();
    bool write(QString& error);

    std::vector<CompositionClip> m_clips;
    mutable std::mutex m_mutex; // the output settings, the error text
    QString m_outputPath;
    double m_rangeSeconds = -1;
    QString m_error;
    std::function<void()> m_completion;
    std::atomic<ExportStatus> m_status{ExportStatus::Unknown};
    std::atomic<bool> m_cancelled{false};
};

// Holds the export thread for its life before it starts anything new: an
// export started meanwhile stays waiting (tests cancel it there).
class ExportThreadHold {
public:
    ExportThreadHold();
    ~ExportThreadHold();
    ExportThreadHold(const ExportThreadHold&) = delete;
    ExportThreadHold& operator=(const ExportThreadHold&) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform::media
