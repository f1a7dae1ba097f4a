#pragma once
// The association words of the search field, apart from the popover that
// lists them: every accepted edit restarts a one-shot wait of 0.2 s, and
// when it ends one association request is sent for the field's text,
// cancelling the one still outstanding. Deleting the last character closes
// the list at once; once the field holds more than 100 characters further
// insertions are refused (deleting always works). A failed answer changes
// nothing; a good one replaces the list, an empty list closing it.
// Main thread only; the wait runs on the scheduler's clock.
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class ResponseItem;

class SearchAssociationWords : public platform::Guarded {
public:
    static constexpr double kDelay = 0.2;
    static constexpr int kMaxLength = 100;

    // `fieldText` answers the search field's text when the wait ends.
    explicit SearchAssociationWords(std::function<QString()> fieldText);
    // Cancels the wait and the outstanding request.
    ~SearchAssociationWords();
    SearchAssociationWords(const SearchAssociationWords&) = delete;
    SearchAssociationWords& operator=(const SearchAssociationWords&) = delete;

    // Called with the new list; an empty one closes the list.
    void setWordsHandler(std::function<void(const QStringList&)> words) { m_words = std::move(words); }

    // The field's edit check (textField:shouldChangeCharactersInRange:
    // replacementString:): whether the edit of `text` is accepted.
    bool shouldChangeCharacters(const QString& text, int rangeLength, const QString& replacement);
    // Editing ended with `text` in the field.
    void textFieldDidEndEditing(const QString& text);
    // A search starts: no wait and no request stay.
    void cancelAllRequests();
    void invalidateTimer();

    bool clearButtonShown() const { return m_clearButtonShown; }
    int requestID() const { return m_requestID; }
    bool waiting() const { return m_timer != 0; }
    const QStringList& associationWords() const { return m_associationWords; }
    // The words of an answer: each element's "tipName" that is not nil.
    static QStringList associationWordsOfAnswer(const QVariant& data);
    // The answer (also reached through "kNotificationGotSearchAssociationWords").
    void associationWordsFinished(const std::shared_ptr<ResponseItem>& response);

private:
    void timerFired();
    void showWords(const QStringList& words);

    std::function<QString()> m_fieldText;
    std::function<void(const QStringList&)> m_words;
    platform::TimerId m_timer = 0;
    int m_requestID = 0;
    bool m_clearButtonShown = false;
    QStringList m_associationWords;
    platform::ObserverToken m_observer;
};
