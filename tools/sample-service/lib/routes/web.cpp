// Web pages for the client's web views: the fixed pages are files under
// data/static/web; these routes answer what a file cannot: the address the
// page was asked with, a redirect, a page that answers late, and the
// personal centre's feedback page (a form and the service's telephone
// number) and app-centre page (featured applications and the full list of
// recommended ones, each with its store page) on the mobile web paths.
#include "SampleService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

static std::string webRoutesEscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The personal centre's pages share one look: a light page with a red
// title line, its links as buttons.
std::string webRoutesPage(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + title
           + "</title><style>"
             "body { margin: 0; padding: 8px 36px 24px 36px; font-family: sans-serif; color: #333; }"
             "h2 { margin: 18px 0 8px 0; font-size: 26px; color: #c40000; }"
             "h3 { margin: 22px 0 8px 0; font-size: 18px; color: #555; }"
             "p { font-size: 16px; line-height: 1.6; margin: 8px 0; }"
             "textarea { width: 100%; height: 110px; box-sizing: border-box; font-size: 16px; padding: 8px; }"
             "input { width: 100%; box-sizing: border-box; font-size: 16px; padding: 8px; margin: 10px 0; }"
             "button, a.button { display: inline-block; padding: 10px 26px; border: 0; border-radius: 6px; font-size: 17px;"
             " background: #c40000; color: white; text-decoration: none; }"
             "a.line { display: inline-block; padding: 8px 0; font-size: 18px; color: #1a5fb4; }"
             ".app { display: flex; align-items: center; gap: 16px; padding: 12px 0; border-bottom: 1px solid #e4e4e4; }"
             ".icon { width: 56px; height: 56px; border-radius: 12px; color: white; font-size: 26px; line-height: 56px;"
             " text-align: center; flex: none; }"
             ".about { flex: 1; } .about b { font-size: 18px; } .about span { display: block; color: #777; font-size: 15px; }"
             "</style></head><body>"
           + body + "</body></html>";
}

struct WebRoutesApp {
    const char* sign; // the word on its icon
    const char* name;
    const char* about;
    const char* colour;
    int storeId;
};

constexpr WebRoutesApp kWebRoutesApps[] = {
    {"视", "Quma视频 手机版", "随身看剧，离线下载，和平板同步播放记录。", "#c40000", 100000002},
    {"直", "Quma直播", "几十个电视频道，随时随地看直播。", "#2b6cb0", 100000003},
    {"天", "江河天气", "逐小时天气和出行提醒。", "#2f855a", 100000011},
    {"读", "灯塔阅读", "小说、漫画和有声书。", "#b7791f", 100000012},
    {"图", "渡口地图", "离线地图与步行导航。", "#6b46c1", 100000013},
    {"相", "帆影相册", "照片自动整理，家人共享相册。", "#dd6b20", 100000014},
};

std::string webRoutesAppRow(const WebRoutesApp& app)
{
    return "<div class=\"app\"><div class=\"icon\" style=\"background: " + std::string(app.colour) + "\">"
           + app.sign + "</div><div class=\"about\"><b>" + app.name
           + "</b><span>" + app.about + "</span></div><a class=\"button\" href=\"https://apps.example.com/app/id"
           + std::to_string(app.storeId) + "\">下载</a></div>";
}

// The feedback page's common questions, below its form: the page is then
// taller than the screen and scrolls.
std::string webRoutesQuestions()
{
    static const char* const questions[][2] = {
        {"视频一直在缓冲怎么办？", "请先检查网络，再到设置里把清晰度调低一档；换用其他网络后通常就能流畅播放。"},
        {"下载的视频在哪里？", "点首页右上角的“下载”，已下载和正在下载的视频都在那里，没有网络也能看。"},
        {"为什么有的剧集不能下载？", "部分节目只授权在线播放，这些节目的下载按钮是灰色的。"},
        {"播放记录会同步吗？", "登录后，播放记录会保存在账号里，换一台设备登录也能接着看。"},
        {"怎样取消追剧？", "在个人中心的“我的追剧”里点“编辑”，选中要取消的节目后删除即可。"},
        {"会员能跳过广告吗？", "会员观看时不播放片头广告；如果仍看到广告，请退出后重新登录一次。"},
        {"如何清除缓存？", "在设置里点“清除缓存”，图片和临时文件会被删除，已下载的视频不受影响。"},
    };
    std::string out = "<h3>常见问题</h3>";
    for (const auto& q : questions)
        out += std::string("<p><b>") + q[0] + "</b><br>" + q[1] + "</p>";
    return out;
}

std::string webRoutesFeedback(const std::string& query)
{
    return "<h2>意见反馈</h2><p>用得不顺手、找不到想看的节目，都可以告诉我们，每条反馈都有人看。</p>"
           "<form method=\"post\" action=\"send?" + query + "\">"
           "<textarea name=\"content\" placeholder=\"请写下你遇到的问题或建议\"></textarea>"
           "<input name=\"contact\" placeholder=\"联系方式（选填）：邮箱或电话\">"
           "<button type=\"submit\">提交反馈</button></form>"
           "<h3>其他联系方式</h3>"
           "<p><a class=\"line\" id=\"tel\" href=\"tel:4000000000\">客服电话 400-000-0000</a>（每天 9:00–21:00）</p>"
           "<p><a class=\"line\" id=\"mail\" href=\"mailto:feedback@example.com\">客服邮箱 feedback@example.com</a></p>"
           + webRoutesQuestions();
}

std::string webRoutesApps()
{
    std::string featured;
    for (int i = 0; i < 2; ++i)
        featured += webRoutesAppRow(kWebRoutesApps[i]);
    return "<h2>应用推荐</h2><p>Quma出品的应用，和我们挑选的好应用。</p>" + featured
           + "<p><a class=\"line\" id=\"apps\" href=\"list.shtml\">推荐应用 ›</a> 更多好应用</p>";
}

std::string webRoutesAppList()
{
    std::string rows;
    for (const WebRoutesApp& app : kWebRoutesApps)
        rows += webRoutesAppRow(app);
    return "<h2>推荐应用</h2>" + rows + "<p><a class=\"line\" id=\"back\" href=\"javascript:history.back()\">‹ 返回</a></p>";
}

SAMPLE_SERVICE_ROUTES(web)(httplib::Server& server, const sample::Context&)
{
    // Web pages close their connections: a browser keeps idle ones open,
    // which would hold the service's stop for the keep-alive time.
    server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/web/", 0) == 0 || req.path.rfind("/static/web/", 0) == 0
            || req.path.find("-ipad/index.shtml") != std::string::npos)
            res.set_header("Connection", "close");
    });
    // A page titled with the query it was asked with (as sent, still encoded).
    server.Get("/web/echo", [](const httplib::Request& req, httplib::Response& res) {
        const std::string target = req.target;
        const auto mark = target.find('?');
        const std::string query = webRoutesEscapeHtml(mark == std::string::npos ? "" : target.substr(mark + 1));
        res.set_content("<!DOCTYPE html><html><head><title>" + query + "</title></head><body><p id=\"query\">" +
                            query + "</p></body></html>",
                        "text/html; charset=utf-8");
    });
    // Sends the browser on to the path given in "to" (a path of this service).
    server.Get("/web/redirect", [](const httplib::Request& req, httplib::Response& res) {
        const std::string to = req.get_param_value("to");
        res.set_redirect(to.empty() || to[0] != '/' ? "/static/web/page.html" : to);
    });
    // Answers after "ms" milliseconds (at most two seconds).
    server.Get("/web/slow", [](const httplib::Request& req, httplib::Response& res) {
        int ms = 0;
        try {
            ms = std::stoi(req.get_param_value("ms"));
        } catch (...) {
            ms = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 2000)));
        res.set_content("<!DOCTYPE html><html><head><title>Late page</title></head><body>late</body></html>",
                        "text/html; charset=utf-8");
    });
    // A page that answers at once and holds a part that answers late (the
    // same wait as above).
    server.Get("/web/slow-part", [](const httplib::Request& req, httplib::Response& res) {
        const std::string ms = webRoutesEscapeHtml(req.get_param_value("ms"));
        res.set_content("<!DOCTYPE html><html><head><title>Page with a late part</title></head><body>"
                        "<iframe src=\"/web/slow?ms=" + ms + "\"></iframe></body></html>",
                        "text/html; charset=utf-8");
    });
    // The personal centre's pages, titled with the query they were asked with.
    server.Get(R"(/mobile/(feedback|rec)-ipad/index\.shtml)", [](const httplib::Request& req, httplib::Response& res) {
        const auto mark = req.target.find('?');
        const std::string query = webRoutesEscapeHtml(mark == std::string::npos ? "" : req.target.substr(mark + 1));
        const bool feedback = req.matches[1] == "feedback";
        res.set_content(webRoutesPage(query, feedback ? webRoutesFeedback(query) : webRoutesApps()),
                        "text/html; charset=utf-8");
    });
    // The full list of recommended applications, each with its store page.
    server.Get("/mobile/rec-ipad/list.shtml", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(webRoutesPage("推荐应用", webRoutesAppList()), "text/html; charset=utf-8");
    });
    // A feedback sent from the feedback page.
    server.Post("/mobile/feedback-ipad/send", [](const httplib::Request& req, httplib::Response& res) {
        const bool written = !req.get_param_value("content").empty();
        res.set_content(webRoutesPage(written ? "反馈已收到" : "反馈没有内容",
                                      written ? "<h2>谢谢你的反馈</h2><p>我们会认真看每一条反馈，需要时会按你留下的联系方式回复。</p>"
                                                "<p><a href=\"javascript:history.back()\">返回</a></p>"
                                              : "<h2>还没有写下反馈</h2><p>请写下你遇到的问题或建议再提交。</p>"
                                                "<p><a href=\"javascript:history.back()\">返回</a></p>"),
                        "text/html; charset=utf-8");
    });
}
