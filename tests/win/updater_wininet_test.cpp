// The download glue against WinINet as Wine implements it, talking to the loopback server of
// testing/http_server.py (started by ./dev, which exports DP_HTTP_PORT, DP_HTTP_ROOT and
// DP_HTTP_LOG). The server's answer is chosen by the first path segment of the URL.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "updater/download_url.h"
#include "updater/win32/internet_handle.h"
#include "updater/win32/wininet_transfer.h"

namespace dp {

inline void PrintTo(DownloadResult result, std::ostream* os) {
    *os << "DownloadResult(" << static_cast<int>(result) << ")";
}

namespace {

std::optional<std::wstring> Environment(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::wstring(value);
}

std::wstring ServerUrl(const std::wstring& path) {
    return L"http://127.0.0.1:" + Environment(L"DP_HTTP_PORT").value_or(L"0") + L"/" + path;
}

std::wstring LocalFolder() {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"dp-wininet-test";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A body that shows where a cut or a repeated block happened.
std::string PatternBody(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 977) % 26);
    return body;
}

const std::string kServedBody = PatternBody(300000);
constexpr wchar_t kServedName[] = L"dp-wininet-served.bin";

class WinInetDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        if (!Environment(L"DP_HTTP_PORT") || !Environment(L"DP_HTTP_ROOT"))
            GTEST_SKIP() << "no loopback HTTP server (DP_HTTP_PORT, DP_HTTP_ROOT)";
        WriteFileBytes(*Environment(L"DP_HTTP_ROOT") + L"\\" + kServedName, kServedBody);
    }

    // Downloads url to a fresh local file; the result and the file's content, if any.
    DownloadResult Download(const std::wstring& url, WinInetTransfer& transfer,
                            std::optional<std::string>* content = nullptr) {
        const std::wstring path = LocalFolder() + L"download.bin";
        ::DeleteFileW(path.c_str());
        const DownloadResult result = DownloadUrl(transfer, url, path, nullptr);
        if (content)
            *content = ReadFileBytes(path);
        return result;
    }
};

struct ResultRow {
    const char* name;
    std::wstring url;
    DownloadResult result;
    std::optional<std::string> content; // empty: no local file is created
};

std::vector<ResultRow> ResultRows() {
    const std::wstring served = kServedName;
    return {
        {"ok_with_content_length", ServerUrl(served), DownloadResult::Success, kServedBody},
        {"redirect_is_followed", ServerUrl(L"redirect/" + served), DownloadResult::Success,
         kServedBody},
        {"not_found", ServerUrl(L"404/" + served), DownloadResult::BadStatusOrFile, std::nullopt},
        {"missing_file", ServerUrl(L"dp-no-such-file.bin"), DownloadResult::BadStatusOrFile,
         std::nullopt},
        {"chunked_without_content_length", ServerUrl(L"chunked/" + served),
         DownloadResult::UrlNotOpened, std::nullopt},
        {"close_delimited_without_content_length", ServerUrl(L"nolength/" + served),
         DownloadResult::UrlNotOpened, std::nullopt},
        {"empty_body", ServerUrl(L"empty/x"), DownloadResult::Success, std::string()},
        {"body_cut_mid_way_leaves_the_partial_file", ServerUrl(L"cut/" + served),
         DownloadResult::ReadFailed, kServedBody.substr(0, kServedBody.size() / 2)},
        {"connection_refused", L"http://127.0.0.1:1/x", DownloadResult::UrlNotOpened, std::nullopt},
        {"other_scheme_through_internet_open_url", L"ftp://127.0.0.1:1/x",
         DownloadResult::UrlNotOpened, std::nullopt},
    };
}

TEST_F(WinInetDownloadTest, ResultCodesAndLocalFiles) {
    WinInetTransfer transfer;
    for (const ResultRow& row : ResultRows()) {
        SCOPED_TRACE(row.name);
        std::optional<std::string> content;
        EXPECT_EQ(Download(row.url, transfer, &content), row.result);
        ASSERT_EQ(content.has_value(), row.content.has_value());
        if (content) {
            EXPECT_EQ(content->size(), row.content->size());
            EXPECT_TRUE(*content == *row.content) << "content differs";
        }
    }
}

// Wine hands over the first few kilobytes of a body announced as empty: more than announced
// is never a complete download, whatever arrives.
TEST_F(WinInetDownloadTest, ContentLengthZeroCarryingDataIsNotASuccess) {
    WinInetTransfer transfer;
    std::optional<std::string> content;
    const DownloadResult result = Download(ServerUrl(L"cl0/") + kServedName, transfer, &content);
    ASSERT_TRUE(content.has_value()) << "the local file is created before the body is read";
    if (content->empty()) {
        EXPECT_EQ(result, DownloadResult::Success) << "nothing arrived: an empty body";
    } else {
        EXPECT_EQ(result, DownloadResult::ReadFailed);
        EXPECT_EQ(*content, kServedBody.substr(0, content->size()));
    }
}

TEST_F(WinInetDownloadTest, SilentServerEndsWithinTheTimeOut) {
    WinInetTransfer transfer(3000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(ServerUrl(L"silent/x"), transfer), DownloadResult::UrlNotOpened);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(seconds.count(), 2.0);
    EXPECT_LT(seconds.count(), 10.0);
}

TEST_F(WinInetDownloadTest, SilentServerEndsWithinTheProductTimeOut) {
    WinInetTransfer transfer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(ServerUrl(L"silent/x"), transfer), DownloadResult::UrlNotOpened);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(seconds.count(), kTransferTimeoutMs / 1000.0 - 5);
    EXPECT_LT(seconds.count(), kTransferTimeoutMs / 1000.0 + 15);
}

TEST_F(WinInetDownloadTest, NonAsciiNamesTravelAsPercentEncodedUtf8) {
    const std::wstring name = L"dp-s\u00e4ve \u20ac.bin";
    WriteFileBytes(*Environment(L"DP_HTTP_ROOT") + L"\\" + name, "umlaut");
    WinInetTransfer transfer;
    std::optional<std::string> content;
    EXPECT_EQ(Download(ServerUrl(name), transfer, &content), DownloadResult::Success);
    EXPECT_EQ(content.value_or("<none>"), "umlaut");
}

// Two updaters for different products share the name of the INI copy: the second writer must
// fail instead of mixing its file into the first one's.
TEST(WinInetLocalFile, ASecondWriterIsRefusedWhileTheFirstWrites) {
    const std::wstring path = LocalFolder() + L"shared.ini";
    WinInetTransfer transfer;
    auto first = transfer.CreateLocalFile(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(transfer.CreateLocalFile(path));
    const std::byte bytes[] = {std::byte{'o'}, std::byte{'k'}};
    EXPECT_TRUE(first->Write(bytes));
    EXPECT_TRUE(first->Close());
    EXPECT_EQ(ReadFileBytes(path).value_or(""), "ok");
    EXPECT_TRUE(transfer.CreateLocalFile(path)) << "free again once closed";
    ::DeleteFileW(path.c_str());
}

// --- what reaches the wire --------------------------------------------------------------

// The request heads the server logged that contain tag (in the request line or a header),
// in order.
std::vector<std::string> LoggedHeads(const std::string& tag) {
    std::vector<std::string> heads;
    const auto log = Environment(L"DP_HTTP_LOG");
    if (!log)
        return heads;
    const std::string text = ReadFileBytes(*log).value_or("");
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\n\n", pos);
        const std::string head = text.substr(pos, end == std::string::npos ? end : end - pos);
        if (head.find(tag) != std::string::npos)
            heads.push_back(head);
        if (end == std::string::npos)
            break;
        pos = end + 2;
    }
    return heads;
}

std::string UniqueTag(const char* what) {
    return std::string("dp-") + what + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(::GetTickCount());
}

std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

class WireTest : public WinInetDownloadTest {
protected:
    void SetUp() override {
        WinInetDownloadTest::SetUp();
        if (IsSkipped())
            return;
        if (!Environment(L"DP_HTTP_LOG"))
            GTEST_SKIP() << "the server's request log is unknown (DP_HTTP_LOG)";
    }
};

// The same URL once through InternetOpenUrlW and once through the glue's own connection, each
// with a user agent no other request carries: the heads the server receives must not differ.
void ExpectSameRequestAsInternetOpenUrl(const std::wstring& url, std::size_t headsPerRequest) {
    static int sequence = 0;
    const std::string agent = "Agent" + std::to_string(::GetCurrentProcessId()) +
                              std::to_string(::GetTickCount64()) + std::to_string(++sequence);
    const std::wstring headers(kDownloadRequestHeaders);
    {
        UniqueInternetHandle session(::InternetOpenW(
            Wide(agent).c_str(), kOpenTypePreconfigWithNoAutoproxy, nullptr, nullptr, 0));
        ASSERT_TRUE(session);
        UniqueInternetHandle request(::InternetOpenUrlW(session.get(), url.c_str(), headers.c_str(),
                                                        static_cast<DWORD>(headers.size()),
                                                        kDownloadRequestFlags, 0));
        ASSERT_TRUE(request) << ::GetLastError();
    }
    {
        WinInetTransfer transfer;
        auto session = transfer.OpenSession(Wide(agent), kOpenTypePreconfigWithNoAutoproxy);
        ASSERT_TRUE(session);
        auto request = session->OpenUrl(url, headers, kDownloadRequestFlags);
        ASSERT_TRUE(request);
    }
    const std::vector<std::string> heads = LoggedHeads("User-Agent: " + agent + "\n");
    ASSERT_EQ(heads.size(), 2 * headsPerRequest);
    for (std::size_t i = 0; i < headsPerRequest; ++i)
        EXPECT_EQ(heads[i], heads[headsPerRequest + i]) << "request " << i;
}

struct WireRow {
    const char* name;
    std::wstring url;
    std::size_t headsPerRequest;
};

TEST_F(WireTest, RequestIsTheOneInternetOpenUrlSends) {
    const std::wstring port = *Environment(L"DP_HTTP_PORT");
    const WireRow rows[] = {
        {"path_and_query", ServerUrl(L"404/dp-wire.bin?a=1&b=%20"), 1},
        {"no_path", L"http://127.0.0.1:" + port, 1},
        {"query_without_path", L"http://127.0.0.1:" + port + L"?a=1", 1},
        {"fragment", ServerUrl(L"404/dp-wire.bin#part"), 1},
        {"credentials", L"http://user:secret@127.0.0.1:" + port + L"/404/dp-wire.bin", 1},
        {"redirect_followed", ServerUrl(L"redirect/404/dp-wire.bin?x=1"), 2},
    };
    for (const WireRow& row : rows) {
        SCOPED_TRACE(row.name);
        ExpectSameRequestAsInternetOpenUrl(row.url, row.headsPerRequest);
    }
}

TEST_F(WireTest, DownloadSendsAgentAcceptAndNoCacheHeaders) {
    const std::string tag = UniqueTag("headers");
    WinInetTransfer transfer;
    Download(ServerUrl(L"404/" + Wide(tag)), transfer);
    const std::vector<std::string> heads = LoggedHeads(tag);
    ASSERT_EQ(heads.size(), 1u);
    const std::string& head = heads[0];
    EXPECT_EQ(head.substr(0, head.find('\n')), "GET /404/" + tag + " HTTP/1.1");
    const std::size_t agent = head.find("\nUser-Agent: Agent");
    ASSERT_NE(agent, std::string::npos) << head;
    const std::size_t digits = agent + std::string("\nUser-Agent: Agent").size();
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(head[digits])) || head[digits] == '-');
    EXPECT_NE(head.find("\nAccept: */*"), std::string::npos) << head;
    EXPECT_NE(head.find("\nPragma: no-cache"), std::string::npos) << head;
}

TEST_F(WireTest, NonAsciiUrlIsSentAsPercentEncodedUtf8) {
    const std::string tag = UniqueTag("encoded");
    WinInetTransfer transfer;
    Download(ServerUrl(L"404/" + Wide(tag) + L"/s\u00e4ve \u20ac.bin?q=\u00fc"), transfer);
    const std::vector<std::string> heads = LoggedHeads(tag);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].substr(0, heads[0].find('\n')),
              "GET /404/" + tag + "/s%C3%A4ve%20%E2%82%AC.bin?q=%C3%BC HTTP/1.1");
}

} // namespace
} // namespace dp
