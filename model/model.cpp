/*
 * Builds the main window's widgets from constant tables, then reports later changes to them as
 * rectangles to repaint. The constructor fills the fields directly, so version() is 0 and
 * takeDirty() gives nothing until the first change. After that the setters share one pattern: an
 * equal value returns at once, otherwise the field is stored and the affected area goes into a
 * list that takeDirty() hands over and empties. A shown field written without its setter changes
 * the data but asks for no repaint.
 */
#include "model/model.h"

#include <algorithm>

namespace kd {

namespace {

using F = PictureFormat;

// The stored pictures. Symbols 1-9 are the small square ones; 0 and 10-13 are
// larger pictures that the reels stretch like the others.
const Picture kYouso[14] = {
    {":/pictures/youso00.jpg", 200, 150, F::Jpeg}, {":/pictures/youso01.jpg", 90, 95, F::Jpeg},
    {":/pictures/youso02.jpg", 90, 95, F::Jpeg},   {":/pictures/youso03.jpg", 90, 95, F::Jpeg},
    {":/pictures/youso04.jpg", 90, 95, F::Jpeg},   {":/pictures/youso05.jpg", 90, 95, F::Jpeg},
    {":/pictures/youso06.jpg", 90, 95, F::Jpeg},   {":/pictures/youso07.jpg", 90, 95, F::Jpeg},
    {":/pictures/youso08.jpg", 90, 95, F::Jpeg},   {":/pictures/youso09.jpg", 90, 95, F::Jpeg},
    {":/pictures/youso10.jpg", 200, 170, F::Jpeg}, {":/pictures/youso11.jpg", 200, 185, F::Jpeg},
    {":/pictures/youso12.jpg", 200, 200, F::Jpeg}, {":/pictures/youso13.jpg", 200, 160, F::Jpeg},
};

const Picture kImage1[20] = {
    {":/pictures/image1_00.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_01.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_02.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_03.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_04.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_05.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_06.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_07.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_08.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_09.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_10.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_11.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_12.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_13.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_14.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_15.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_16.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_17.jpg", 710, 710, F::Jpeg},
    {":/pictures/image1_18.jpg", 710, 710, F::Jpeg}, {":/pictures/image1_19.jpg", 710, 710, F::Jpeg},
};

const Picture kHre[2] = {{":/pictures/hre0.gif", 175, 150, F::Gif}, {":/pictures/hre1.gif", 245, 221, F::Gif}};
const Picture kAme[2] = {{":/pictures/ame0.gif", 450, 450, F::Gif}, {":/pictures/ame1.bmp", 100, 100, F::Bmp}};
const Picture kNiji[2] = {{":/pictures/niji1.gif", 200, 200, F::Gif}, {":/pictures/niji2.gif", 200, 200, F::Gif}};
const Picture kGun[6] = {
    {":/pictures/gun0.gif", 90, 116, F::Gif}, {":/pictures/gun1.gif", 77, 116, F::Gif},
    {":/pictures/gun2.gif", 98, 116, F::Gif}, {":/pictures/gun3.gif", 67, 116, F::Gif},
    {":/pictures/gun4.gif", 49, 116, F::Gif}, {":/pictures/gun5.gif", 277, 300, F::Gif},
};

// Own copies: they look like the stores but are not the stored pictures.
const Picture kWakuCopy[3] = {kYouso[1], kYouso[2], kYouso[3]};
// Copies are initialised in order of definition, so the stores they read must stay above them.
const Picture kSunCopy[5] = {kHre[0], kHre[1], kHre[1], kHre[0], kHre[1]};
const Picture kNijiCopy = kNiji[1];
const Picture kBackgroundCopy = kImage1[8];

// A caption is fitted to its text later, while a value label keeps the rectangle given here.
Label boardLabel(std::string_view name, int left, int top, int w, int h, std::string text, bool premium, bool caption) {
    Label l;
    l.name = name;
    l.r = {left, top, w, h};
    l.text = std::move(text);
    l.font = premium ? Font{kGothic, 12, true} : Font{kGothic, 11.25};
    l.color = 0xFF0000;
    l.autoSize = caption;
    return l;
}

// The colour starts as kTitleOff; labels that need another one have it overwritten after this
// call.
Label titleLabel(std::string_view name, int left, int top, int w, int h, std::string text, Font font, bool autoSize) {
    Label l;
    l.name = name;
    l.r = {left, top, w, h};
    l.text = std::move(text);
    l.font = font;
    l.color = kTitleOff;
    l.autoSize = autoSize;
    return l;
}

}  // namespace

// The result also covers the gap between the two: lefts 0 and 20, both 10 wide, give left 0 and
// width 30. An empty rectangle is not skipped, its corner still stretches the result.
Rect unite(const Rect& a, const Rect& b) {
    const int l = std::min(a.left, b.left), t = std::min(a.top, b.top);
    return {l, t, std::max(a.right(), b.right()) - l, std::max(a.bottom(), b.bottom()) - t};
}

// Each step must run once: stackFrontToBack and listPictures append, so a second call would double
// their lists.
Window::Window() {
    attachPictures();
    placeReels();
    placeNotices();
    placeTitle();
    placeBoard();
    stackFrontToBack();
    listPictures();
}

// The background starts as the copy, not as Image1[8]. Since pictures are compared by address,
// setBackground(Image1[8]) on a fresh window still counts as a change and repaints it all,
// although both name the same file. The niji stores are shifted by one: niji[1] is kNiji[0], and
// niji[0] stays null.
void Window::attachPictures() {
    for (int k = 0; k < 14; ++k) Youso[k] = &kYouso[k];
    for (int k = 0; k < 20; ++k) Image1[k] = &kImage1[k];
    Hre = {&kHre[0], &kHre[1]};
    ame = {&kAme[0], &kAme[1]};
    niji = {nullptr, &kNiji[0], &kNiji[1]};
    background = &kBackgroundCopy;
}

void Window::placeReels() {
    static constexpr std::array<std::string_view, 3> wakuNames{"Waku(0)", "Waku(1)", "Waku(2)"};
    for (int k = 0; k < 3; ++k) {
        // The lefts come to 1845, 4635 and 7425. The frames below start 555 twips further left, at
        // 1290, 4080 and 6870, and share the same pitch, so each reel stays inside its frame if
        // kReelPitch changes.
        Waku[k] = {wakuNames[k], {1845 + kReelPitch * k, 3780, 1275, 1275}, true, &kWakuCopy[k], true};
        Waku2[k].name = std::array<std::string_view, 3>{"Waku2(0)", "Waku2(1)", "Waku2(2)"}[k];
        Waku2[k].r = {1290 + kReelPitch * k, 3390, 2475, 2055};
        // A frame recoloured while hidden only stores the colour; the repaint comes when
        // setVisible shows it.
        Waku2[k].visible = false;
        Waku2[k].opaque = true;
        Waku2[k].back = kFrameGreen;
    }
    // The starting copy equals neither niji[1] nor niji[2] by address, so the first act1() shows
    // niji[1], and from then on the two alternate.
    niji0 = {"niji(0)", {3630, 2730, 3375, 3375}, false, &kNijiCopy, false};
}

void Window::placeNotices() {
    static constexpr std::array<std::string_view, 5> sunNames{"Sun(0)", "Sun(1)", "Sun(2)", "Sun(3)", "Sun(4)"};
    static constexpr std::array<Rect, 5> sunRects{
        Rect{1950, 2010, 1455, 1455}, Rect{3120, 5280, 1455, 1455}, Rect{4200, 1080, 1455, 1455},
        Rect{8100, 2460, 1455, 1455}, Rect{6600, 5640, 1455, 1455}};
    for (int k = 0; k < 5; ++k) Sun[k] = {sunNames[k], sunRects[k], false, &kSunCopy[k], false};

    static constexpr std::array<std::string_view, 6> gunNames{"Gun(0)", "Gun(1)", "Gun(2)", "Gun(3)", "Gun(4)", "Gun(5)"};
    // They open at their rest lefts, all but Gun(2): 30 twips right of its.
    static constexpr int kGun2OpensAt = 13110;
    // The lefts all lie beyond the client's right edge at 10545, so these boxes are marked visible
    // but are out of sight until a run moves them in. Moving them still touches an area and raises
    // version().
    static constexpr std::array<Rect, 6> gunRects{
        Rect{kGunRest[0], 3690, 1755, 1575}, Rect{kGunRest[1], 2250, 1365, 1695}, Rect{kGun2OpensAt, 4560, 1575, 1665},
        Rect{kGunRest[3], 3150, 1215, 1785}, Rect{kGunRest[4], 3990, 975, 1815}, Rect{kGunRest[5], 2220, 1635, 1695}};
    for (int k = 0; k < 6; ++k) Gun[k] = {gunNames[k], gunRects[k], true, &kGun[k], false};
}

// The title, its captions, the lamp and the buttons.
void Window::placeTitle() {
    const Font titleBold{kGothic, 21.75, true, true};
    Tai[0] = titleLabel("Tai(0)", 240, 540, 2115, 525, "パチンコ", {kDisplayS, 26.25, false, true}, true);
    Tai[1] = titleLabel("Tai(1)", 450, 1050, 2115, 525, "スーパー", {kDisplayS, 26.25, false, true}, true);
    Tai[2] = titleLabel("Tai(2)", 540, 1560, 3525, 525, "カルドラ", {kDisplayP, 26.25, true, true}, true);
    Tai[3] = titleLabel("Tai(3)", 6240, 600, 3225, 435, "ミニキャラ群予告", titleBold, true);
    Tai[4] = titleLabel("Tai(4)", 4950, 1190, 3825, 435, "ザルヴェクの槍予告", titleBold, true);
    Tai[5] = titleLabel("Tai(5)", 4260, 1780, 5445, 435, "プレミアムK プレミアムリング", titleBold, true);
    // The one title that is not fitted to its text, so it keeps this width of 5385.
    Tai[6] = titleLabel("Tai(6)", 3720, 2370, 5385, 435, "二段階当り、再抽選機能", titleBold, false);

    const Font spec{kGothic, 11.25, true};
    Siyou[0] = titleLabel("Siyou(0)", 840, 120, 3495, 225, "大当たり確率 1/58.14 ＆ 1/7.41", spec, true);
    Siyou[1] = titleLabel("Siyou(1)", 6240, 120, 2565, 225, "確率変動割合 48.6/100", spec, true);
    Siyou[2] = titleLabel("Siyou(2)", 9030, 120, 1305, 225, "ポイント 370", spec, true);

    // Hidden at first, with its colour replaced here because titleLabel gave it kTitleOff.
    Kaku = titleLabel("Kaku", 4485, 6090, 1665, 315, "確  変  中", {kDisplay, 15.75, false, true}, true);
    Kaku.color = 0xFFFF00;
    Kaku.visible = false;
    T = titleLabel("T", 4935, 30, 765, 1200, "K", {kMincho, 60, true}, true);
    T.color = kLetterBlack;
    oyomi = titleLabel("oyomi", 0, 2070, 2055, 315, "お読みください", {kGothic, 15.75, true, false, true}, true);
    oyomi.color = 0x800080;
    // As placed, the disc and the letter T share a centre line: 4620 + 1395 / 2 and 4935 + 765 / 2
    // are both 5317.5. Move them together.
    T2 = {"T2", {4620, 30, 1395, 1245}, kLampGrey, true};

    Start = {"Start", {9840, 600, 675, 375}, "Start", {kGothic, 9.75, true}, true};
    End = {"End", {9840, 1065, 675, 375}, "End", {kGothic, 9.75, true}, true};
    Command1 = {"Command1", {9840, 1530, 675, 375}, "ホームページ", {kGothic, 8.25, true}, true};
}

void Window::placeBoard() {
    // Joins a caption to its number; both indices point into Date1. The value index is also the
    // one used for Count and in the row constants: caption 0 goes with value 10, which is
    // row::TotalSpins.
    struct BoardRow {
        int caption;
        std::string_view captionName;
        const char* text;
        Rect c;
        int value;
        std::string_view valueName;
        Rect v;
    };
    // Together the caption and value columns name each index from 0 to 27 exactly once. An index
    // left out would remain a nameless, empty label that is still stacked.
    static const BoardRow rows[] = {
        {20, "Date1(20)", "ポイント", {150, 8070, 765, 225}, 21, "Date1(21)", {1530, 8070, 615, 285}},
        {0, "Date1(0)", "総回転数", {150, 8385, 915, 225}, 10, "Date1(10)", {1530, 8385, 615, 285}},
        {7, "Date1(7)", "現在回転数", {150, 8700, 1155, 225}, 11, "Date1(11)", {1530, 8700, 615, 285}},
        {8, "Date1(8)", "確変当たり", {150, 9000, 1065, 225}, 12, "Date1(12)", {1530, 9000, 615, 285}},
        {22, "Date1(22)", "（再抽選数）", {150, 9315, 1155, 225}, 23, "Date1(23)", {1530, 9315, 615, 285}},
        {9, "Date1(9)", "通常当たり", {150, 9630, 1065, 225}, 13, "Date1(13)", {1530, 9630, 615, 285}},
        {1, "Date1(1)", "ノーマル当たり", {2250, 8070, 1425, 225}, 14, "Date1(14)", {4380, 8070, 525, 285}},
        {2, "Date1(2)", "ノーマルはずれ", {2250, 8385, 1485, 225}, 15, "Date1(15)", {4380, 8385, 525, 285}},
        {3, "Date1(3)", "スーパー当たり", {2250, 8700, 1485, 225}, 16, "Date1(16)", {4380, 8700, 525, 285}},
        {4, "Date1(4)", "スーパーはずれ", {2250, 9000, 1545, 225}, 17, "Date1(17)", {4380, 9000, 525, 285}},
        {5, "Date1(5)", "キャラ群スーパー当たり", {2085, 9315, 2265, 225}, 18, "Date1(18)", {4380, 9315, 525, 285}},
        {6, "Date1(6)", "キャラ群スーパーはずれ", {2085, 9630, 2325, 225}, 19, "Date1(19)", {4380, 9630, 525, 285}},
        {24, "Date1(24)", "プレミアムK", {2460, 450, 1275, 240}, 25, "Date1(25)", {3750, 450, 525, 225}},
        {26, "Date1(26)", "プレミアムリング", {2490, 780, 1785, 240}, 27, "Date1(27)", {4290, 780, 435, 225}},
    };
    for (const BoardRow& b : rows) {
        // Captions 24 and 26, with values 25 and 27, get the larger bold font. Value labels start
        // at "0" to agree with the zeroed Count.
        const bool premium = b.caption >= 24;
        Date1[b.caption] = boardLabel(b.captionName, b.c.left, b.c.top, b.c.width, b.c.height, b.text, premium, true);
        Date1[b.value] = boardLabel(b.valueName, b.v.left, b.v.top, b.v.width, b.v.height, "0", premium, false);
    }
}

// The order in which the widgets cover one another, front to back: the
// read-me link, the premium counters and the letter K; the running
// characters; the reels in front of the title, the captions and the board;
// then the reels' frames, the rainbow ring, the spears, and at the very back
// the lamp's disc (behind its letter K).
void Window::stackFrontToBack() {
    // Stores the address of a member, which stays valid because a Window cannot be copied or
    // moved. The widget's type picks the variant's alternative.
    auto add = [this](const auto& w) { stacking_.emplace_back(&w); };
    add(oyomi);
    for (int k : {27, 26, 25, 24}) add(Date1[k]);
    add(T);
    for (int k = 5; k >= 0; --k) add(Gun[k]);
    // Labels 6 and 13 go in before the reels, so they stand in front of them, unlike the rest of
    // the main board.
    add(Date1[6]);
    add(Date1[13]);
    for (int k = 2; k >= 0; --k) add(Waku[k]);
    add(Date1[23]);
    add(Date1[22]);
    for (int k : {6, 0, 5, 4, 3, 2, 1}) add(Tai[k]);
    add(Kaku);
    for (int k = 2; k >= 0; --k) add(Siyou[k]);
    // Indices 22 to 27 are already stacked above, as are 6 and 13; without the skip those two
    // would be listed twice.
    for (int k = 21; k >= 0; --k)
        if (k != 6 && k != 13) add(Date1[k]);
    // The frames are opaque and larger than the reels, so they must come after them or a shown
    // frame would cover its reel.
    for (int k = 0; k < 3; ++k) add(Waku2[k]);
    add(niji0);
    for (int k : {2, 3, 0, 1, 4}) add(Sun[k]);
    add(T2);
}

// The copies get entries of their own: widgets point at them, and their addresses differ from
// those of the stores. That makes 56 entries, though fewer distinct files.
void Window::listPictures() {
    for (const Picture& p : kYouso) pictures_.push_back(&p);
    for (const Picture& p : kImage1) pictures_.push_back(&p);
    for (const Picture* p : {&kHre[0], &kHre[1], &kAme[0], &kAme[1], &kNiji[0], &kNiji[1], &kNijiCopy, &kBackgroundCopy})
        pictures_.push_back(p);
    for (const Picture& p : kGun) pictures_.push_back(&p);
    for (const Picture& p : kWakuCopy) pictures_.push_back(&p);
    for (const Picture& p : kSunCopy) pictures_.push_back(&p);
}

// Adds one window-sized rectangle to the list; it does not set allDirty_ unless the list is
// already full.
void Window::touchAll() { touch({0, 0, kClientWidth, kClientHeight}); }

// Up to 24 changes come back one by one, in order and with repeats. The 25th sets allDirty_, and
// the answer is then a single rectangle of the whole client area. Taking resets both, so a second
// call with no change between returns an empty list, while version() keeps its count.
std::vector<Rect> Window::takeDirty() {
    std::vector<Rect> out;
    if (allDirty_)
        out.push_back({0, 0, kClientWidth, kClientHeight});
    else
        out.assign(dirty_.begin(), dirty_.begin() + static_cast<std::ptrdiff_t>(dirtyCount_));
    dirtyCount_ = 0;
    allDirty_ = false;
    return out;
}

// One rectangle covers the old and the new place, so the old image is erased as well. A box 1755
// wide moved from 11100 to 11070 touches left 11070, width 1785. The union must be taken before
// b.r is overwritten. A hidden box moves without a repaint.
void Window::place(PictureBox& b, Rect r) {
    if (b.r == r) return;
    if (b.visible) touch(unite(b.r, r));
    b.r = r;
}

void Window::moveLeft(PictureBox& b, int left) { place(b, {left, b.r.top, b.r.width, b.r.height}); }

// Touches the area both ways: showing has to draw the box, hiding has to bring back what lies
// behind it.
void Window::setVisible(PictureBox& b, bool on) {
    if (b.visible == on) return;
    b.visible = on;
    touch(b.r);
}

void Window::setVisible(Label& l, bool on) {
    if (l.visible == on) return;
    l.visible = on;
    touch(l.r);
}

// On a hidden label the colour is kept without a touch, and it appears when setVisible next shows
// the label.
void Window::setColor(Label& l, Color c) {
    if (l.color == c) return;
    l.color = c;
    if (l.visible) touch(l.r);
}

void Window::setBack(Label& l, Color c) {
    if (l.back == c) return;
    l.back = c;
    if (l.visible) touch(l.r);
}

// Setting the same text again leaves version() unchanged, so a counter rewritten with its old
// number costs no repaint.
void Window::setText(Label& l, std::string text) {
    if (l.text == text) return;
    l.text = std::move(text);
    if (l.visible) touch(l.r);
}

void Window::setFill(Disc& d, Color c) {
    if (d.fill == c) return;
    d.fill = c;
    if (d.visible) touch(d.r);
}

// The background lies under all widgets, so a change touches the whole client area.
void Window::setBackground(const Picture* p) {
    if (background == p) return;
    background = p;
    touchAll();
}

}  // namespace kd
