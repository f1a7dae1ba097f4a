#pragma once
// What users change on the sample service (accounts, play history,
// favourites, subscriptions, comments, uploads), kept in a folder of the
// service's own so that it outlives the process.
//
// Each store of the route files is a part: it registers how to write its
// records, read them back and start from its fixture data. The folder holds
// one state file ("state.txt": a header, one record a line, a closing line
// with the count) and the files of uploads and avatars. Every change writes
// the whole state file to a temporary file, flushes it to disk and renames
// it into place, so a kill at any moment leaves the last whole state. A
// state file that cannot be read is set aside (renamed) with a warning on
// the standard error, and the service starts from its fixture data.
//
// Without a folder (tests that start the service in memory) nothing is
// read or written. Parts never hold their own lock while they call
// changed(): it takes every part's lock, one after the other.
#include <string>
#include <vector>

namespace sample::state {

// One record of a part: its fields (texts of any bytes but none empty of meaning).
using Record = std::vector<std::string>;

struct Part {
    const char* name;
    // Appends the part's records.
    void (*save)(std::vector<Record>& records);
    // Fills the part's store with these records (after every part's reset()).
    void (*load)(const std::vector<Record>& records);
    // Back to the fixture data, as in a new process.
    void (*reset)();
};

// Adds a part; called by SAMPLE_SERVICE_STATE at start-up.
bool registerPart(const Part& part);

// Makes `folder` (created when missing) the state folder: every part back
// to its fixture data, then given what the state file holds. A damaged
// state file is set aside and named in `warning`. False when the folder
// cannot be made.
bool open(const std::string& folder, std::string* warning = nullptr);
// No folder from now on; what is stored stays in memory.
void close();
// The state folder; empty when none is open.
std::string folder();

// Writes the whole state when a folder is open; call after a change, with
// no lock of a part held.
void changed();

// A file of the state folder (a path below it, e.g. "uploads/1000.parts"):
// written whole (temporary file and rename), read, removed. Nothing is done
// without a folder; reading answers false then.
bool writeFile(const std::string& relativePath, const std::string& bytes);
bool readFile(const std::string& relativePath, std::string* bytes);
void removeFile(const std::string& relativePath);
// The full path of a file of the folder; empty without one.
std::string pathOf(const std::string& relativePath);

// A record's field as a number; `fallback` when it is none.
long long number(const Record& record, size_t index, long long fallback = 0);
// A record's field; empty when the record is shorter.
std::string text(const Record& record, size_t index);

} // namespace sample::state

#define SAMPLE_SERVICE_STATE(name, save, load, reset)                                                     \
    static const bool SAMPLE_SERVICE_STATE_CONCAT(stateRegistered_, name) =                              \
        sample::state::registerPart(sample::state::Part{#name, save, load, reset})
#define SAMPLE_SERVICE_STATE_CONCAT2(a, b) a##b
#define SAMPLE_SERVICE_STATE_CONCAT(a, b) SAMPLE_SERVICE_STATE_CONCAT2(a, b)
