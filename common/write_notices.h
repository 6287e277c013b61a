#pragma once
// Failed writes told to the player: once per file and cause, one message per cause (the
// files it struck named together), and only once the handler that wrote has returned, so
// that no box opens in the middle of a handler's writes.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/backend.h"
#include "toolkit/files.h"

class WriteNotices {
public:
    // The outcome of one write of `path`. A success forgets what was told about the file, so
    // that the same trouble coming back later is told again.
    void Record(const std::string& path, tk::WriteResult result);
    // The cause has been told for every file at once: no file is told it again.
    void ToldForEveryFile(tk::FileError cause) { toldForEveryFile_.insert(cause); }
    // The texts of what is not told yet, one per cause, each marked as told.
    std::vector<std::string> TakeMessages();

    // Handlers of the player's events run inside these; notices wait for the outermost.
    void EnterHandler() { ++depth_; }
    bool LeaveHandler() { return --depth_ == 0; }
    bool InHandler() const { return depth_ > 0; }
    // Ends a handler; the outermost then shows what is not told yet, one message box per
    // cause.
    void LeaveHandlerAndTell(tk::Backend& backend);

private:
    std::set<std::pair<std::string, tk::FileError>> told_;
    std::vector<std::pair<std::string, tk::FileError>> untold_;
    std::set<tk::FileError> toldForEveryFile_;
    int depth_ = 0;
};
