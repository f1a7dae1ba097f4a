#pragma once
// The request object of the detail page's comments: the comment list, the
// critics' reviews, the score vote and the posting of a comment. It keeps at
// most one outstanding request of each kind (list, critics, posting); a new
// one cancels the previous of its kind. Every Comment hears every answer of
// its kinds, so a posting made through one is reported by all of them (the
// panel posts, and the comment list adds the posted row from the same
// answer). Main thread only.
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <vector>

class CommentDelegate {
public:
    virtual ~CommentDelegate() = default;
    virtual void postCommentRequestFinish() {}
    // The service's "statusText" of a refused posting; empty when the
    // request failed.
    virtual void postCommentRequestFailed(const QString& statusText) { Q_UNUSED(statusText); }
    virtual void getCommentRequestFinish(const QVariantMap& answer) { Q_UNUSED(answer); }
    virtual void getCommentRequestFailed() {}
    virtual void getCriticsRequestFinish(const QVariantMap& answer) { Q_UNUSED(answer); }
    virtual void getCriticsRequestFailed() {}
};

class Comment {
public:
    Comment();
    ~Comment();
    Comment(const Comment&) = delete;
    Comment& operator=(const Comment&) = delete;

    // Not owned; a guard (the delegate's object) makes a gone delegate safe.
    void setCommentDelegate(CommentDelegate* delegate, QObject* guard);
    void setCriticsDelegate(CommentDelegate* delegate, QObject* guard);

    // Answers whether the text (trimmed of spaces and tabs) has 1 to 200
    // characters; otherwise shows the localized alert.
    static bool makeSureCommentText(const QString& text);
    void postCommentWithAid(int aid, const QString& text, const QString& passport, const QString& siteIds, int vid,
                            int cid);
    void getCommentListWithAid(int aid, int cid, int vid, int start);
    void getCriticsListWithAid(int aid, int page);
    void postScoreWithAid(int aid, int score, int cid);
    void cancelAllRequests();

    int getCommentRequestId() const { return m_getCommentRequestId; }
    int getCriticsRequestId() const { return m_getCriticsRequestId; }
    int postCommentRequestId() const { return m_postCommentRequestId; }

    static constexpr int kPageSize = 20;

private:
    void getCommentListRequestFinish(const QVariantMap& userInfo);
    void getCriticsListRequestFinish(const QVariantMap& userInfo);
    void postCommentRequestFinish(const QVariantMap& userInfo);
    void postScoreRequestFinish(const QVariantMap& userInfo);
    CommentDelegate* commentDelegate() const;
    CommentDelegate* criticsDelegate() const;

    CommentDelegate* m_commentDelegate = nullptr;
    QPointer<QObject> m_commentGuard;
    CommentDelegate* m_criticsDelegate = nullptr;
    QPointer<QObject> m_criticsGuard;
    int m_getCommentRequestId = 0;
    int m_getCriticsRequestId = 0;
    int m_postCommentRequestId = 0;
    std::vector<platform::ObserverToken> m_observers;
};
