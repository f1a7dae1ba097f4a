#pragma once
// The current search keyword and the input state at the last close of the
// search overlay, which the application keeps for the search pages' logs.
// A slot of the services root (platform/foundation/Services.h); the default
// keeps both itself for the life of the process. Main thread only.
#include <QString>

class SearchKeywordState {
public:
    virtual ~SearchKeywordState() = default;
    // The keyword of the search on screen (or the field's text at the last close).
    virtual QString keyWord() const { return m_keyWord; }
    virtual void setKeyWord(const QString& keyword) { m_keyWord = keyword; }
    // 0 keyword panels, 1 history panel, 2 results shown.
    virtual int searchState() const { return m_searchState; }
    virtual void setSearchState(int state) { m_searchState = state; }

private:
    QString m_keyWord;
    int m_searchState = 0;
};
