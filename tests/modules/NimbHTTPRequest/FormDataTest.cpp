/*
 * Pins down the exact bytes a form request puts on the wire, both URL-encoded and multipart. The
 * helper starts a scripted server, lets the test fill a request through a callback, runs it to its
 * end and returns what the server recorded. Body tests compare that record with whole literals, so
 * a change in escaping, separators or default part headers shows up as a mismatch. The last test
 * covers what happens off the wire: an unreadable path fails before any traffic, and a copied
 * request has fields of its own.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Sends the request to a fresh server and answers what the server received.
RecordedRequest sendAndRecord(const std::function<void(NimbFormDataRequest&)>& fill)
{
    ScriptedHttpServer server;
    server.enqueue(ScriptedResponse());
    auto request = NimbFormDataRequest::requestWithURL(qurl(server.url("/form")));
    fill(*request);
    request->startSynchronous();
    EXPECT_FALSE(request->error().isValid()) << request->error().localizedDescription().toStdString();
    // An empty record stands in when nothing arrived, because calling back() on an empty list is
    // undefined; the caller's comparisons then fail normally.
    return server.requests().empty() ? RecordedRequest() : server.requests().back();
}

std::string boundaryOf(const RecordedRequest& sent)
{
    // Takes everything after the 9 characters of "boundary=", so it relies on the boundary being
    // the last parameter of the header.
    const std::string type = sent.header("Content-Type");
    const auto at = type.find("boundary=");
    return at == std::string::npos ? std::string() : type.substr(at + 9);
}

} // namespace

TEST(NimbFormDataRequest, URLEncodedFieldsEscapeEverythingButLettersDigitsAndThreeMarks)
{
    const RecordedRequest sent = sendAndRecord([](NimbFormDataRequest& r) {
        // The value comes first and the key second: this call produces a=1.
        r.addPostValue(1, "a");
        r.addPostValue("x y", "b");
        r.addPostValue("a&b=c", "k&=");
        // The Chinese character is three bytes in UTF-8 and becomes %E4%B8%AD. Of the marks only -
        // . and _ stay as they are; even ~ turns into %7E.
        r.addPostValue(QString::fromUtf8("中~:/?#[]@!$'()*+,;\"<>%{}|\\^`-._"), "u");
        r.addPostValue(5, "n");
    });
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    EXPECT_EQ(sent.body, "a=1&b=x%20y&k%26%3D=a%26b%3Dc"
                         "&u=%E4%B8%AD%7E%3A%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2B%2C%3B%22%3C%3E%25%7B%7D%7C%5C%5E%60-._"
                         "&n=5");

    // setPostValue leaves one field of the key, at the end; Latin-1 escapes
    // its own bytes.
    const RecordedRequest latin = sendAndRecord([](NimbFormDataRequest& r) {
        // Leaves three fields named k. The later setPostValue drops all three and appends its own
        // after "other", hence other=v&k=%E9.
        for (int i = 0; i < 3; ++i)
            r.addPostValue(i, "k");
        r.addPostValue("v", "other");
        r.setPostValue(QString::fromUtf8("é"), "k");
        // Set after the fields were added and still decisive, so escaping has to wait until the
        // body is built. In UTF-8 the same letter would be %C3%A9.
        r.setStringEncoding(QStringConverter::Latin1);
    });
    EXPECT_EQ(latin.header("Content-Type"), "application/x-www-form-urlencoded; charset=iso-8859-1");
    EXPECT_EQ(latin.body, "other=v&k=%E9");
}

TEST(NimbFormDataRequest, MultipartBodiesByteForByte)
{
    // One field, no file: no separator between the value and the end.
    const RecordedRequest single = sendAndRecord([](NimbFormDataRequest& r) {
        r.setPostFormat(NimbMultipartFormDataPostFormat);
        r.addPostValue("a&b=c", "f&=");
    });
    std::string b = boundaryOf(single);
    // rfind with position 0 tests for a prefix only; the rest of the boundary is left open.
    EXPECT_EQ(b.rfind("0xKhTmLbOuNdArY-", 0), 0u);
    EXPECT_EQ(single.header("Content-Type"), "multipart/form-data; charset=utf-8; boundary=" + b);
    EXPECT_EQ(single.body, "--" + b + "\r\nContent-Disposition: form-data; name=\"f&=\"\r\n\r\na&b=c\r\n--" + b + "--\r\n");

    // Fields and files: a file part switches a URL-encoded request to
    // multipart; a file given by path is sent from disk; names cannot break
    // out of their quotes.
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.txt");
    {
        // The enclosing block closes the file, which flushes it to disk before the request reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("file bytes");
    }
    const RecordedRequest mixed = sendAndRecord([&](NimbFormDataRequest& r) {
        r.addPostValue("1", "one");
        r.addPostValue("2", "two");
        r.addFile(path, "upload");
        r.addData("raw", "blob");
        r.addData("x", "a\"b\r\n.bin", "image/png", "q\"");
    });
    b = boundaryOf(mixed);
    const std::string sep = "\r\n--" + b + "\r\n";
    // Data without a name or type gets "file" and application/octet-stream, while a path supplies
    // its own file name and a type. Quotes and line breaks in names become %22, %0D and %0A.
    EXPECT_EQ(mixed.body, "--" + b + "\r\n"
                          "Content-Disposition: form-data; name=\"one\"\r\n\r\n1" + sep +
                          "Content-Disposition: form-data; name=\"two\"\r\n\r\n2" + sep +
                          "Content-Disposition: form-data; name=\"upload\"; filename=\"clip.txt\"\r\n"
                          "Content-Type: text/plain\r\n\r\nfile bytes" + sep +
                          "Content-Disposition: form-data; name=\"blob\"; filename=\"file\"\r\n"
                          "Content-Type: application/octet-stream\r\n\r\nraw" + sep +
                          "Content-Disposition: form-data; name=\"q%22\"; filename=\"a%22b%0D%0A.bin\"\r\n"
                          "Content-Type: image/png\r\n\r\nx"
                          "\r\n--" + b + "--\r\n");
    EXPECT_EQ(mixed.header("Content-Length"), std::to_string(mixed.body.size()));
}

TEST(NimbFormDataRequest, AMissingFileFailsAtOnceAndCopiesKeepTheirFields)
{
    ScriptedHttpServer server;
    RecordingDelegate d;
    auto request = NimbFormDataRequest::requestWithURL(qurl(server.url("/f")));
    request->setDelegate(&d);
    // The error is already set here, before the start; starting then reports one failure and
    // contacts no server.
    request->addFile("/nonexistent/file", "f");
    EXPECT_EQ(request->error().code(), 6);
    EXPECT_EQ(request->error().localizedDescription(), "No file exists at /nonexistent/file");
    request->startSynchronous();
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(d.count("failed"), 1);

    auto original = NimbFormDataRequest::requestWithURL(qurl(server.url("/f")));
    original->addPostValue("v", "k");
    original->setPostFormat(NimbMultipartFormDataPostFormat);
    // The cast yields null if copy() loses the derived type, so the assertion must precede the
    // first use.
    auto copy = std::dynamic_pointer_cast<NimbFormDataRequest>(original->copy());
    ASSERT_TRUE(copy);
    copy->addPostValue("w", "k2");
    EXPECT_EQ(original->postData().size(), 1);
    EXPECT_EQ(copy->postData().size(), 2);
    EXPECT_EQ(copy->postFormat(), int(NimbMultipartFormDataPostFormat));
}
