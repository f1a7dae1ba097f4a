#pragma once
// The sample service's play history, under the user centre's host:
// "/his/ping.json" (passport, time, vid) puts a video on top of the
// account's history, in place of its album's record (an album has one
// record, its latest video's), "/his/del.json" (passport, vs
// "vid|sid;...") removes the records of those videos and of their albums,
// "/his/list.json" (passport, pg, size) answers a page, each record
// with its album's wide and upright posters when the catalogue holds the
// album ("tvHorBigPic", "tvVerBigPic"). Each account
// has a history of its own; requests are signed like every user-centre
// request and recorded with them (sample::usercenter::received()). A state
// file of an earlier run that kept a record per video is folded on load
// to the newest record of each album.
#include <string>
#include <vector>

namespace sample::history {

// One entry; negative numbers and empty texts are left out of the answers.
struct Record {
    long long sid = 0;
    long long vid = 0;
    long long t = 0;
    std::string title;
    int status = -1;
    int version = -1;
    int channel = -1;
    int client = -1;
    std::string viewTime;
};

// The account's history, newest first. Set as given, repeats of an album
// included, as an older service would answer them.
void setRecords(const std::string& passport, const std::vector<Record>& records);
std::vector<Record> records(const std::string& passport);
// Pings of that video are refused (attachment status 5) from now on.
void refusePingsOf(long long vid);
// Every account's history emptied, nothing refused.
void reset();

} // namespace sample::history
