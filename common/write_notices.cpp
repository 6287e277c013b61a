#include "common/write_notices.h"

#include <algorithm>

#include "common/message_box.h"
#include "toolkit/text.h"

namespace {

const char* Reason(tk::FileError cause) {
    switch (cause) {
        case tk::FileError::kReadOnly:
            return "文件或所在的文件夹是只读的，或没有写入权限。";
        case tk::FileError::kDiskFull:
            return "磁盘已满。";
        case tk::FileError::kNoFolder:
            return "所在的文件夹已不存在。";
        case tk::FileError::kUnnamable:
            return "系统的代码页无法表示文件名中的汉字。";
        case tk::FileError::kUnreadable:
            return "原有的文件无法读取，为免覆盖其内容，没有写入。";
        case tk::FileError::kInUse:
            return "文件正被其他程序占用。";
        case tk::FileError::kNone:
        case tk::FileError::kOther:
            break;
    }
    return "系统拒绝写入。";
}

// The file's name and its folder, as the path spells them.
std::pair<std::string, std::string> NameAndFolder(const std::string& path) {
    int separator = tk::FindLast(path, "\\");
    if (separator == -1) return {path, ""};
    const auto at = static_cast<size_t>(separator);
    return {path.substr(at), path.substr(0, at - 1)};
}

std::string Message(tk::FileError cause, const std::vector<std::string>& paths) {
    std::string names;
    for (const std::string& path : paths) {
        if (!names.empty()) names += "、";
        names += "“" + NameAndFolder(path).first + "”";
    }
    std::string text = "无法保存 " + names + "。\n原因：" + Reason(cause);
    const std::string folder = NameAndFolder(paths.front()).second;
    if (!folder.empty()) text += "\n位置：" + folder;
    if (cause != tk::FileError::kUnreadable) {
        text += "\n\n改动仍保留在窗口中；问题解决后，下一次改动时会一并保存。";
    }
    return text;
}

}  // namespace

void WriteNotices::Record(const std::string& path, tk::WriteResult result) {
    if (result) {
        for (auto it = told_.begin(); it != told_.end();) {
            it = it->first == path ? told_.erase(it) : std::next(it);
        }
        // Stored after all: a trouble that passed before it was told needs no word.
        std::erase_if(untold_, [&path](const auto& entry) { return entry.first == path; });
        return;
    }
    const std::pair<std::string, tk::FileError> entry{path, result.error};
    if (toldForEveryFile_.count(result.error) || told_.count(entry)) return;
    if (std::find(untold_.begin(), untold_.end(), entry) == untold_.end()) untold_.push_back(entry);
}

std::vector<std::string> WriteNotices::TakeMessages() {
    std::vector<std::string> messages;
    while (!untold_.empty()) {
        const tk::FileError cause = untold_.front().second;
        std::vector<std::string> paths;
        for (const auto& entry : untold_) {
            if (entry.second == cause) paths.push_back(entry.first);
        }
        for (const std::string& path : paths) told_.insert({path, cause});
        std::erase_if(untold_, [cause](const auto& entry) { return entry.second == cause; });
        messages.push_back(Message(cause, paths));
    }
    return messages;
}

void WriteNotices::LeaveHandlerAndTell(tk::Backend& backend) {
    if (!LeaveHandler()) return;
    // Handlers that run while a box is open count as nested: their troubles come after it.
    EnterHandler();
    for (auto messages = TakeMessages(); !messages.empty(); messages = TakeMessages()) {
        for (const std::string& text : messages) ShowMessageBox(backend, text, kButtonsOk, "");
    }
    LeaveHandler();
}
