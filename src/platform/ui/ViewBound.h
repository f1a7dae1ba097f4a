#pragma once
// A controller's record of what its view shows: which kind of panel is up,
// whether edit mode shows, whether the page is shown where it is hosted.
// The record belongs to the view, not to the controller: when the
// controller lets its view go (off screen, at rest) the record goes back to
// its first value, so that the view made again is built as at first rather
// than taken as still showing what went with the old one.
//
//     ViewBound<bool> m_panelShown{this, false};   // a member of the controller
//
// It reads as its value, takes new ones by assignment, and a record that
// is a collection (the parts made for the view) is changed in place
// through * and ->. Main thread only, like its controller.
#include "platform/ui/ViewController.h"

#include <utility>

namespace platform::ui {

template <class T>
class ViewBound final : public ViewRecord {
public:
    ViewBound(ViewController* owner, T first) : ViewRecord(owner), m_first(first), m_value(std::move(first)) {}
    ~ViewBound() override = default;

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }
    const T* operator->() const { return &m_value; }
    T* operator->() { return &m_value; }
    T& operator*() { return m_value; }
    ViewBound& operator=(T value)
    {
        m_value = std::move(value);
        return *this;
    }

private:
    void forget() override { m_value = m_first; }

    const T m_first;
    T m_value;
};

} // namespace platform::ui
