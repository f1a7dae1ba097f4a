#include "SampleState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace sample::state {

namespace {

constexpr const char* kStateFile = "state.txt";
constexpr const char* kHeader = "sample-service state 1";

std::vector<Part>& parts()
{
    static std::vector<Part> list;
    return list;
}

// Held while the state is written, so that writes follow each other whole
// and each takes the stores as they are then; it is taken before the parts'
// locks.
std::mutex g_saveLock;
// Held only while the folder's name is read or changed (never while
// another lock is taken), so paths can be asked for under any part's lock.
std::mutex g_folderLock;
std::string g_folder;

std::string stateEscaped(const std::string& field)
{
    std::string out;
    for (const char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// A line's fields; false when an escape is broken.
bool stateFields(const std::string& line, Record* fields)
{
    fields->assign(1, std::string());
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields->emplace_back();
            continue;
        }
        if (c != '\\') {
            fields->back() += c;
            continue;
        }
        if (++i == line.size())
            return false;
        switch (line[i]) {
        case '\\': fields->back() += '\\'; break;
        case 't': fields->back() += '\t'; break;
        case 'n': fields->back() += '\n'; break;
        case 'r': fields->back() += '\r'; break;
        default: return false;
        }
    }
    return true;
}

// The records of the state text by part; false when it is not a whole state file.
bool stateParse(const std::string& text, std::map<std::string, std::vector<Record>>* byPart)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return false;
    long long count = 0;
    while (std::getline(in, line)) {
        Record fields;
        if (!stateFields(line, &fields))
            return false;
        if (fields.size() == 2 && fields[0] == "end")
            return number(fields, 1, -1) == count && !std::getline(in, line);
        if (fields.size() < 2)
            return false;
        const std::string part = fields.front();
        fields.erase(fields.begin());
        (*byPart)[part].push_back(std::move(fields));
        ++count;
    }
    return false; // no closing line: cut short
}

// Writes `bytes` to `path` through a temporary file beside it, flushed to
// disk before the rename, and the folder after it.
bool stateWriteWhole(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    const std::string parent = std::filesystem::path(path).parent_path().string();
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string stateText()
{
    std::string out = std::string(kHeader) + '\n';
    size_t count = 0;
    for (const Part& part : parts()) {
        std::vector<Record> records;
        part.save(records);
        for (const Record& record : records) {
            out += part.name;
            for (const std::string& field : record)
                out += '\t' + stateEscaped(field);
            out += '\n';
        }
        count += records.size();
    }
    return out + "end\t" + std::to_string(count) + '\n';
}

// A name beside `path` that no file has yet, for a damaged file set aside.
std::string stateAsideName(const std::string& path)
{
    std::string aside = path + ".damaged";
    for (int n = 2; std::filesystem::exists(aside); ++n)
        aside = path + ".damaged-" + std::to_string(n);
    return aside;
}

} // namespace

bool registerPart(const Part& part)
{
    parts().push_back(part);
    return true;
}

bool open(const std::string& folder, std::string* warning)
{
    std::lock_guard save(g_saveLock);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder))
        return false;
    const std::string path = (std::filesystem::path(folder) / kStateFile).string();
    std::map<std::string, std::vector<Record>> byPart;
    if (std::filesystem::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in || !stateParse(text.str(), &byPart)) {
            byPart.clear();
            const std::string aside = stateAsideName(path);
            std::filesystem::rename(path, aside, error);
            if (warning)
                *warning = "the state file " + path + " could not be read; it was set aside as " + aside
                    + " and the service starts from its sample data";
        }
    }
    {
        std::lock_guard lock(g_folderLock);
        g_folder = folder;
    }
    // Every part back to its sample data first, then every part given its
    // records: a part's reset may reach into another part's store.
    for (const Part& part : parts())
        part.reset();
    for (const Part& part : parts())
        part.load(byPart[part.name]);
    return true;
}

void close()
{
    std::lock_guard save(g_saveLock);
    std::lock_guard lock(g_folderLock);
    g_folder.clear();
}

std::string folder()
{
    std::lock_guard lock(g_folderLock);
    return g_folder;
}

void changed()
{
    std::lock_guard save(g_saveLock);
    const std::string base = folder();
    if (base.empty())
        return;
    if (!stateWriteWhole((std::filesystem::path(base) / kStateFile).string(), stateText()))
        std::fprintf(stderr, "sample-service: the state could not be written to %s: %s\n", base.c_str(),
                     std::strerror(errno));
}

std::string pathOf(const std::string& relativePath)
{
    const std::string base = folder();
    return base.empty() ? std::string() : (std::filesystem::path(base) / relativePath).string();
}

bool writeFile(const std::string& relativePath, const std::string& bytes)
{
    const std::string path = pathOf(relativePath);
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return stateWriteWhole(path, bytes);
}

bool readFile(const std::string& relativePath, std::string* bytes)
{
    const std::string path = pathOf(relativePath);
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

void removeFile(const std::string& relativePath)
{
    const std::string path = pathOf(relativePath);
    if (!path.empty())
        std::remove(path.c_str());
}

long long number(const Record& record, size_t index, long long fallback)
{
    if (index >= record.size())
        return fallback;
    try {
        size_t used = 0;
        const long long value = std::stoll(record[index], &used);
        return used == record[index].size() ? value : fallback;
    } catch (...) {
        return fallback;
    }
}

std::string text(const Record& record, size_t index)
{
    return index < record.size() ? record[index] : std::string();
}

} // namespace sample::state
