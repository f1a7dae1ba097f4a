/*
 * Builds provider cells and arranges them in a grid. addProviderViews filters its list through
 * providersOf, makes a view for each provider, sets its delegate and starts the icon load; the
 * host and the returned vector then refer to the same views. The picture arrives later through
 * imageLoaderDidLoadImage, and a touch that ends inside a cell goes to its delegate. The delegate
 * is a plain pointer, so it must outlive the views or be cleared.
 */
#include "Class/View/ProviderViews/ProviderView.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

ProviderView::ProviderView(const Rect& frame, const ProviderItemPtr& provider)
    : View(frame), m_providerItem(provider)
{
    setBackgroundColor(Qt::transparent);
    const int w = int(frame.width());
    const int h = int(frame.height());
    // Integer sevenths of the frame: at 56 by 56 the icon is 40 by 40 at x = 8, and the label
    // starts at 56 * 5.5 / 7 = 44, 4 below the icon.
    m_iconView = new ImageView(Rect(w / 7, 0, 5 * w / 7, 5 * h / 7));
    addSubview(m_iconView);
    m_textlabel = new Label(Rect(0, h * 5.5 / 7, w, 2 * h / 7));
    m_textlabel->setBackgroundColor(Qt::transparent);
    m_textlabel->setTextAlignment(TextAlignment::Center);
    m_textlabel->setFont(fonts::systemFont(14));
    m_textlabel->setTextColor(QColor::fromRgbF(0.40, 0.41, 0.42));
    addSubview(m_textlabel);
    m_selectedImage = new ImageView(Rect(w - 24, 0, 24, 24));
    m_selectedImage->setImage(Image::named(QStringLiteral("shareProvider_selected.png")));
    m_selectedImage->setHidden(!(provider && provider->bindFlag));
    addSubview(m_selectedImage);
    m_imageLoader = std::make_unique<QVImageLoader>(QStringLiteral("ProviderImages"), this, true, false);
}

ProviderView::~ProviderView()
{
    // The loader was given this view as its delegate, so it is dropped before the members its
    // callback uses.
    m_imageLoader.reset();
}

QList<ProviderItemPtr> ProviderView::providersOf(const QVariantList& list)
{
    QList<ProviderItemPtr> providers;
    for (const QVariant& v : list)
        if (const auto provider = v.value<ProviderItemPtr>())
            providers.append(provider);
    return providers;
}

std::vector<ProviderView*> ProviderView::addProviderViews(int perRow, Point point, const QVariantList& list,
                                                          ProviderViewDelegate* delegate, int type, View* host,
                                                          const QVariantList& fallback)
{
    std::vector<ProviderView*> views;
    QList<ProviderItemPtr> providers = providersOf(list);
    // Tested after filtering, so a list that holds only null or foreign values also gives way to
    // the fallback.
    if (providers.isEmpty())
        providers = providersOf(fallback);
    if (providers.isEmpty() || perRow <= 0 || !host)
        return views;
    for (qsizetype n = 0; n < providers.size(); ++n) {
        const ProviderItemPtr& provider = providers.at(n);
        // With perRow = 4, item 5 falls in row 1, column 1, at point + (70, 75).
        const int row = int(n / perRow);
        const int column = int(n % perRow);
        auto* view = new ProviderView(Rect(point.x + 70 * column, point.y + 75 * row, 56, 56), provider);
        view->setDelegate(delegate);
        if (type == ProviderViewTypeShare) {
            view->loadImageViewWithUrlString(provider->iconShareSmall);
            view->textlabel()->setText(provider->shareName);
        } else if (type == ProviderViewTypeLogin) {
            // The constructor shows the mark for a bound provider; the login grid hides it again.
            view->selectedImage()->setHidden(true);
            view->loadImageViewWithUrlString(provider->iconLoginSmall);
            view->textlabel()->setText(provider->loginName);
        }
        host->addSubview(view);
        views.push_back(view);
    }
    return views;
}

void ProviderView::loadImageViewWithUrlString(const QString& url)
{
    if (!url.isEmpty())
        m_imageLoader->loadImageWithURL(url, this);
}

void ProviderView::imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString&)
{
    if (!image.isNull())
        m_iconView->setImage(Image(image));
}

void ProviderView::touchesEnded(const TouchSet& touches, const Event* event)
{
    View::touchesEnded(touches, event);
    const Touch* touch = touches.anyObject();
    if (m_delegate && touch && pointInside(touch->locationInView(this), event))
        m_delegate->providerViewClicked(this);
}
