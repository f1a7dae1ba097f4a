#pragma once
// A thin view that paints a horizontal colour gradient (left to right through
// its vertical middle) with given colours and stops. New colours and stops
// take effect at the next `display`; colours and stops of different counts
// leave the painted gradient as it was.
//
// Owned by the main thread.
#include "platform/ui/View.h"

#include <QColor>
#include <QList>

#include <optional>

class QMHighlightView : public platform::ui::View {
    Q_OBJECT
public:
    explicit QMHighlightView(const platform::ui::Rect& frame = {});

    void setHighlightColors(const std::optional<QList<QColor>>& colors);
    const QList<QColor>& highlightColors() const { return m_colors; }
    void setHighlightLocations(const QList<double>& locations) { m_locations = locations; }
    const QList<double>& highlightLocations() const { return m_locations; }

    void display() { setupHighlightColor(); }
    void setupHighlightColor();
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

    // What the gradient paints now (empty until a display applied a pair).
    bool hasGradientLayer() const { return m_layerMade; }
    const QList<QColor>& gradientColors() const { return m_layerColors; }
    platform::ui::Rect gradientFrame() const { return m_layerFrame; }

private:
    QList<QColor> m_colors;
    QList<double> m_locations;
    bool m_layerMade = false;
    QList<QColor> m_layerColors;
    QList<double> m_layerLocations;
    platform::ui::Rect m_layerFrame;
};
