/*
 * The web view is made with the view and resizes with it; after unloading, themeWebView() answers
 * null until the view loads again.
 */
#include "Class/Controller/viewController/WebPages/ThemeWebViewController.h"

using namespace platform::ui;

void ThemeWebViewController::viewDidLoad()
{
    m_themeWebView = new WebView(view()->bounds());
    m_themeWebView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view()->addSubview(m_themeWebView);
}

void ThemeWebViewController::viewDidUnload()
{
    m_themeWebView = nullptr;
}
