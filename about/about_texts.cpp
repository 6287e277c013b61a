#include "about/about_texts.h"

#include <initializer_list>

namespace {

// Paragraphs are joined by an empty line; the text ends without a line break.
std::string Paragraphs(std::initializer_list<const char*> paragraphs) {
    std::string text;
    for (const char* paragraph : paragraphs) {
        if (!text.empty()) text += "\r\n\r\n";
        text += paragraph;
    }
    return text;
}

}  // namespace

const std::string& UsageNotes() {
    static const std::string text = Paragraphs({
        "■ 提供最最最简单的 0 - 9 （大键盘或小键盘自由切换）十个快捷数字来执行秘籍",
        "■ 首先设定好每个数字对应的秘籍，然后在任一款支持秘籍的游戏进行时，按下对应秘籍的数字即可"
        "（自动模拟秘籍的执行）",
        "■ 使用自动秘籍时，请保持在英文大写状态“Caps Lock”",
        "■ 支持秘籍库式的编辑管理。点击左边的秘籍库列表，即可切换到对应的秘籍列表，热键响应将作用于"
        "当前秘籍库",
        "■ ‘每个字母间歇’功能是针对某些游戏对秘籍英文的每个字母输入时间间隔的限制性检测来针对性"
        "“突破”，单位为毫秒",
        "■ ‘按下放开间歇’功能，同上，针对字母按下和放开期间的间隔时间。",
    });
    return text;
}

const std::string& StoryText() {
    static const std::string text = Paragraphs({
        "以前玩很多支持秘籍的游戏如《侠盗猎车手·罪恶都市》时，都需要手动一个字母一个字母的输入，"
        "这样首先是操作上不方便，其次是对于不谙英语或即时记忆能力差的人而言还是多少有些应用上的制约"
        "的。",
        "——故此，本人特别编写了这个小工具，它可以模拟按下秘籍的英文内容，产生跟真人实际按下的效果，"
        "只需一个指定键，就可以把任何长度的秘籍瞬间模拟出来，即刻生效...",
    });
    return text;
}
