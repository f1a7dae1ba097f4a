/*
 * Turns edits of a search field into delayed lookups of suggested words. An accepted edit starts
 * the wait, timerFired sends the request, and the answer arrives by notification at
 * associationWordsFinished, which passes the words to the handler. At most one wait and one
 * request are tracked, each by an id where 0 means none.
 */
#include "Class/Controller/Search/SearchAssociationWords.h"

#include "modules/DataCenter/DataCenter/DataCenter+SearchExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Qt::StringLiterals;

SearchAssociationWords::SearchAssociationWords(std::function<QString()> fieldText) : m_fieldText(std::move(fieldText))
{
    const platform::GuardRef alive = guard().ref();
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationGotSearchAssociationWords), nullptr,
        [this, alive](const platform::Notification& n) {
            if (alive)
                associationWordsFinished(responseItemFromUserInfo(n.userInfo));
        });
}

SearchAssociationWords::~SearchAssociationWords()
{
    invalidateTimer();
    cancelAllRequests();
}

bool SearchAssociationWords::shouldChangeCharacters(const QString& text, int rangeLength, const QString& replacement)
{
    // The text passed in is the field before the edit: at 100 characters an insertion still
    // passes, at 101 it is refused.
    if (text.size() > kMaxLength && !replacement.isEmpty())
        return false;
    // A deletion that leaves the field empty: its last character, or a
    // selection of all it holds.
    if (replacement.isEmpty() && rangeLength > 0 && rangeLength == text.size()) {
        // A wait still running may end later; timerFired then finds the field empty and sends
        // nothing.
        cancelAllRequests();
        m_clearButtonShown = false;
        showWords({});
        return true;
    }
    m_clearButtonShown = true;
    invalidateTimer();
    m_timer = platform::performAfterDelay(guard(), kDelay, [this] { timerFired(); });
    return true;
}

void SearchAssociationWords::textFieldDidEndEditing(const QString& text)
{
    if (text.isEmpty())
        cancelAllRequests();
    m_clearButtonShown = !text.isEmpty();
}

void SearchAssociationWords::cancelAllRequests()
{
    if (m_requestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_requestID);
    m_requestID = 0;
}

void SearchAssociationWords::invalidateTimer()
{
    if (m_timer != 0)
        platform::Scheduler::shared().cancel(m_timer);
    m_timer = 0;
}

void SearchAssociationWords::timerFired()
{
    m_timer = 0;
    // Read now, since the edit check saw the text as it was before the edit.
    const QString text = m_fieldText ? m_fieldText() : QString();
    if (text.isEmpty())
        return;
    cancelAllRequests();
    m_requestID = SearchExtend::requestSearchAssociationWords(DataCenter::sharedCenter(), text);
}

QStringList SearchAssociationWords::associationWordsOfAnswer(const QVariant& data)
{
    QStringList words;
    if (!Shortcuts::isArray(data))
        return words;
    for (const QVariant& element : data.toList()) {
        if (!Shortcuts::isDictionary(element))
            continue;
        const QString word = Shortcuts::stringForKey(element.toMap(), u"tipName"_s);
        if (!word.isNull())
            words << word;
    }
    return words;
}

void SearchAssociationWords::associationWordsFinished(const std::shared_ptr<ResponseItem>& response)
{
    // The notification is not addressed to one request, so the answer counts only when its id is
    // the outstanding one; a late answer to a cancelled or replaced request is dropped.
    if (!response || !response->requestItem || m_requestID == 0 || response->requestItem->requestID != m_requestID)
        return;
    // The request is over even when it failed, so the id is cleared before the return code is
    // looked at.
    m_requestID = 0;
    if (response->returnCode != 0)
        return;
    showWords(associationWordsOfAnswer(response->responseData));
}

void SearchAssociationWords::showWords(const QStringList& words)
{
    m_associationWords = words;
    if (m_words)
        m_words(words);
}
