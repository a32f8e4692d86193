#pragma once
// The window model: every widget of the main window as plain data, in twips.
// Handlers change it through the setters below, which note the areas that need
// repainting; the Qt view only reads it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kd {

using Color = std::uint32_t;  // 0xRRGGBB

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kClientWidth = 10545;   // twips (703 px)
inline constexpr int kClientHeight = 9990;   // twips (666 px)

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};
Rect unite(const Rect& a, const Rect& b);

enum class PictureFormat : std::uint8_t { Jpeg, Gif, Bmp };

// A stored picture. Widgets show a pointer to one; "the same picture" is the
// same pointer. Copies that some widgets start with are separate objects.
struct Picture {
    std::string_view resource;  // Qt resource path of the file
    int width, height;          // pixels
    PictureFormat format;
};

struct Font {
    std::string_view face;
    double points = 0;  // the frames' empty boxes have none to show
    bool bold = false, italic = false, underline = false;
};

struct PictureBox {
    std::string_view name;
    Rect r;
    bool visible = true;
    const Picture* picture = nullptr;
    bool border = false;
};

struct Label {
    std::string_view name;
    Rect r;
    std::string text;
    Font font;
    Color color = 0;
    bool visible = true;
    bool autoSize = false;  // the view fits r to the text once fonts are known
    bool opaque = false;    // opaque labels are plain filled boxes
    Color back = 0;
};

struct Disc {
    std::string_view name;
    Rect r;
    Color fill;
    bool visible = true;
};

struct Button {
    std::string_view name;
    Rect r;
    std::string caption;
    Font font;
    bool enabled = true;
};

using WidgetRef = std::variant<const PictureBox*, const Label*, const Disc*>;

inline constexpr std::string_view kGothic = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kMincho = "ＭＳ Ｐ明朝";
inline constexpr std::string_view kDisplayS = "HGS創英角ｺﾞｼｯｸUB";
inline constexpr std::string_view kDisplayP = "HGP創英角ｺﾞｼｯｸUB";
inline constexpr std::string_view kDisplay = "HG創英角ｺﾞｼｯｸUB";

inline constexpr Color kFrameGreen = 0x00FF00;
inline constexpr Color kFrameLight = 0x80FF80;
inline constexpr Color kTitleOff = 0x0000FF;
inline constexpr Color kTitleLit = 0x80FFFF;
inline constexpr Color kLampGrey = 0x808080;
inline constexpr Color kLampYellow = 0xFFFF00;
inline constexpr Color kLetterBlack = 0x000000;
inline constexpr Color kLetterRed = 0xFF0000;

// The reels (and their frames) stand this far apart, left to left.
inline constexpr int kReelPitch = 2790;

// Rest lefts of the mini-characters (tops never change). Gun(2) opens at
// 13110, but a run puts it back at 13080, and from then on it rests there:
// the machine's reset figure differs from its opening place, and the spacing
// after the first run is the machine's own.
inline constexpr std::array<int, 6> kGunRest{11100, 12600, 13080, 14160, 16350, 15270};

class Window {
public:
    Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- picture stores (never shown) ----
    std::array<const Picture*, 14> Youso{};
    std::array<const Picture*, 20> Image1{};
    std::array<const Picture*, 2> Hre{};
    std::array<const Picture*, 2> ame{};
    std::array<const Picture*, 3> niji{};  // niji[0] unused: niji(0) is the shown box below

    // ---- shown widgets ----
    const Picture* background = nullptr;
    std::array<PictureBox, 3> Waku;
    std::array<Label, 3> Waku2;
    PictureBox niji0;
    std::array<PictureBox, 5> Sun;
    std::array<PictureBox, 6> Gun;
    std::array<Label, 7> Tai;
    std::array<Label, 3> Siyou;
    std::array<Label, 28> Date1;
    // The numbers the value labels show; the board keeps both in step.
    std::array<std::int64_t, 28> Count{};
    Label Kaku, T, oyomi;
    Disc T2;
    Button Start, End, Command1;

    // ---- hidden fields and variables ----
    // Ind(0..2), Ind(4): decimal text of a 16-bit integer. Every write is the
    // canonical text of a number, so the number is kept and texts compared as
    // numbers; text() gives the text itself.
    std::array<std::int16_t, 5> Ind{9, 10, 11, 0, 0};
    static std::string text(std::int16_t v) { return std::to_string(v); }
    std::string Text1 = "Text1";

    // Front to back, buttons excluded (they stand in front of everything).
    const std::vector<WidgetRef>& stacking() const { return stacking_; }
    // Every picture the window holds, stores and own copies, for loading.
    const std::vector<const Picture*>& pictures() const { return pictures_; }

    // ---- changes that show ----
    // Here, as the reels call it on nearly every tick.
    void show(PictureBox& b, const Picture* p) {
        if (b.picture == p) return;
        b.picture = p;
        if (b.visible) touch(b.r);
    }
    void place(PictureBox& b, Rect r);
    void moveLeft(PictureBox& b, int left);
    void setVisible(PictureBox& b, bool on);
    void setVisible(Label& l, bool on);
    void setColor(Label& l, Color c);
    void setBack(Label& l, Color c);
    void setText(Label& l, std::string text);
    void setFill(Disc& d, Color c);
    void setBackground(const Picture* p);

    // Areas changed since the last take, in twips (a short list; overflow merges).
    std::vector<Rect> takeDirty();
    // Counts every visible change; the view compares it to know what is new.
    std::uint64_t version() const { return version_; }

private:
    // The construction, step by step.
    void attachPictures();
    void placeReels();
    void placeNotices();
    void placeTitle();
    void placeBoard();
    void stackFrontToBack();
    void listPictures();

    void touch(const Rect& r) {
        ++version_;
        // Once everything is to be repainted the list is not read: a headless
        // run, which never takes it, stops here on nearly every change.
        if (allDirty_) return;
        if (dirtyCount_ < kDirtyMax)
            dirty_[dirtyCount_++] = r;
        else
            allDirty_ = true;
    }
    void touchAll();

    std::vector<WidgetRef> stacking_;
    std::vector<const Picture*> pictures_;
    static constexpr std::size_t kDirtyMax = 24;
    std::array<Rect, kDirtyMax> dirty_{};
    std::size_t dirtyCount_ = 0;
    bool allDirty_ = false;  // the list overflowed: repaint everything
    std::uint64_t version_ = 0;
};

// Board rows, named for the code that bumps them.
namespace row {
inline constexpr int TotalSpins = 10, CurrentSpins = 11, PcHits = 12, OrdinaryHits = 13,
                     NormalHits = 14, NormalMisses = 15, SuperHits = 16, SuperMisses = 17,
                     GroupHits = 18, GroupMisses = 19, Points = 21, Relotteries = 23,
                     PremiumLamp = 25, PremiumRing = 27;
}

}  // namespace kd
