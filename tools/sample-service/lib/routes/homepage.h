#pragma once
// The home page of the sample service: the home channel's columns (a focus
// column, a column the page leaves out, topic sections of both layouts),
// the focus list (the shelf's first albums and a promotion) with its wide
// pictures, the videos of the topic sections (albums of the catalogue's
// shelf, routes/albums.h), the theme strip with its pictures,
// and a play history for the continue-watching reminder
// ("/sample/home/history.json", records of data/homepage/history.json).
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sample::homepage {

// The "columns" answer of the home channel (cateCode 0).
std::string homeColumns(const std::string& baseUrl);
// The theme strip's answer: nine themes with pictures of the service.
std::string homeThemes(const std::string& baseUrl);
// The focus and topic list requests received, in order: path and decoded parameters.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> requests();
// How many focus lists and topic lists were asked for.
int focusCount();
int topicCount();
void reset();

} // namespace sample::homepage
