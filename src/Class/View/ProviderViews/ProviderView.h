#pragma once
// One outside provider (a social network) as an icon with its name and a
// check mark, and the grid that lays a list of providers out in rows. Used
// by the comment composer, the login overlay and the account pages. Main
// thread only.
#include "modules/ImageDownloader/QVImageLoader.h"
#include "modules/UserCenter/UserCenter/ProviderItem.h"
#include "platform/ui/View.h"

#include <QVariantList>

#include <memory>
#include <vector>

namespace platform::ui {
class ImageView;
class Label;
}
class ProviderView;

class ProviderViewDelegate {
public:
    virtual ~ProviderViewDelegate() = default;
    virtual void providerViewClicked(ProviderView* view) { Q_UNUSED(view); }
    virtual void providerBindBtClicked(ProviderView* view) { Q_UNUSED(view); }
};

// What the grid shows of a provider: its share icon and name with the
// check mark (share), or its login icon and name without (login).
enum ProviderViewType { ProviderViewTypeLogin = 1, ProviderViewTypeShare = 2 };

class ProviderView : public platform::ui::View, public QVImageLoaderDelegate {
    Q_OBJECT
public:
    ProviderView(const platform::ui::Rect& frame, const ProviderItemPtr& provider);
    ~ProviderView() override;

    // Lays the providers out in rows of `perRow` from `point` (70 apart
    // across, 75 down), adds each view to the host and answers them in list
    // order. An empty list is replaced by `fallback`; still empty: none.
    static std::vector<ProviderView*> addProviderViews(int perRow, platform::ui::Point point, const QVariantList& list,
                                                       ProviderViewDelegate* delegate, int type,
                                                       platform::ui::View* host, const QVariantList& fallback = {});
    // The providers of a list of ProviderItemPtr values.
    static QList<ProviderItemPtr> providersOf(const QVariantList& list);

    ProviderItemPtr providerItem() const { return m_providerItem; }
    platform::ui::Label* textlabel() const { return m_textlabel; }
    platform::ui::ImageView* selectedImage() const { return m_selectedImage; }
    platform::ui::ImageView* iconView() const { return m_iconView; }
    void setProviderItem(const ProviderItemPtr& provider) { m_providerItem = provider; }
    ProviderViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(ProviderViewDelegate* delegate) { m_delegate = delegate; }
    // Loads the icon; a failed load changes nothing.
    void loadImageViewWithUrlString(const QString& url);

    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void imageLoaderDidLoadImage(QVImageLoader& loader, const QImage& image, const QString& url) override;

    ProviderItemPtr m_providerItem;
    ProviderViewDelegate* m_delegate = nullptr;
    platform::ui::ImageView* m_iconView = nullptr;
    platform::ui::Label* m_textlabel = nullptr;
    platform::ui::ImageView* m_selectedImage = nullptr;
    std::unique_ptr<QVImageLoader> m_imageLoader;
};
