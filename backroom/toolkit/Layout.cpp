/*
 * Builds operator screens from layout files and takes them down again. AppendLayout reads and
 * parses a file, reports its problems, then makes controls and groups in file order and appends
 * them to two linked lists, where they are found by layer and control id. References between
 * entries are resolved through the item list while it grows, so an entry can only use controls
 * made before it. Items are owned together with their controls, while groups merely point at them,
 * and so RemoveLayout purges groups first. Handlers run in the middle of creation and removal and
 * may change the item list themselves.
 */
#include "Layout.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "ErrorLog.h"
#include "MachineRoot.h"
#include "ProgramReport.h"
#include "Sprite.h"
#include "TextFit.h"
#include "kglob.h"

namespace {

// Bounds the search for the null that ends an item array; entries beyond the first 100 are not
// touched.
constexpr int ARRANGE_MAX = 100;

int ColourOf(const _LayoutItemParam& b)
{
    const int colour = b.Number(LP_COLOR);
    // Zero counts as no colour given, so a layout cannot ask for pure black; 0x000001 passes
    // unchanged.
    return colour == 0 ? TEXT_WHITE : colour;
}

char* Slot(_LayoutItemParam* b, int slot)
{
    return b->Value[slot];
}

// Runs on every frame of the world; the first run comes in the first frame
// after the layout was loaded, before that frame is drawn, so the second run
// knows that a frame with the whole layout is on the screen. Whatever the
// screen set up after loading (texts, shown and hidden controls) happened
// before that first frame.
class EventStands : public EventO {
public:
    explicit EventStands(std::string name) : EventO(0, EVENT_NEVER_ENDS), mName(std::move(name)) { }
    int DoIt(Sprite*, int) override
    {
        // The test for equality lets the line appear once, although the event goes on running
        // until its mark is deleted.
        if (++mRuns == 2) ProgramReport("screen %s stands", mName.c_str());
        return 1;
    }
    bool Done() const { return mRuns >= 2; }

private:
    std::string mName;
    int mRuns = 0;
};

// "system.options.page1.layout" reports as "system.options.page1".
std::string LayoutName(const char* file)
{
    std::string name = file ? file : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::string suffix = ".layout";
    // A file named just ".layout" keeps its name, so that the report has something to show.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

// The operator knows a layout by where it lies, not by the graphics folder
// the operator screens name it from.
std::string LayoutFileName(const std::string& path)
{
    // For example "/m/gamegraphics/../screens/a.layout" becomes "/m/screens/a.layout". A path
    // without that part comes back unchanged.
    std::string name = path;
    const std::string up = "/gamegraphics/../";
    const size_t at = name.find(up);
    if (at != std::string::npos) name.replace(at, up.size(), "/");
    return name;
}

// The operator hears of a damaged layout in one line, on standard error and
// in the error log: its first problem and how many more there are. A
// garbage file has a problem at nearly every token; the author finds each
// with its line with layoutcheck.
void ReportLayoutProblems(
    const std::string& path, const std::vector<LayoutEntry>& entries, const std::vector<LayoutProblem>& problems)
{
    // True once one entry has a known type; AppendLayout skips entries with a negative type. It
    // decides whether a file without problems is still reported, and which consequence the
    // operator reads.
    bool controls = false;
    for (const LayoutEntry& e : entries) controls = controls || e.type >= 0;
    if (problems.empty() && controls) return;
    if (problems.empty()) {
        ReportDamagedFile(LayoutFileName(path),
            entries.empty() ? "empty (no control entries)" : "no control it names is known",
            "the machine shows the operator page without its controls");
        return;
    }
    const LayoutProblem& first = problems.front();
    std::string fault = (first.line > 0 ? "line " + std::to_string(first.line) + ": " : std::string()) + first.reason;
    if (problems.size() > 1) fault += " (and " + std::to_string(problems.size() - 1) + " more problems)";
    ReportDamagedFile(LayoutFileName(path), fault,
        controls ? "the machine shows the operator page with the controls it could make"
                 : "the machine shows the operator page without its controls");
}

} // namespace

Layout::Layout(KorbaGlobals* globals) : mGlobals(globals)
{
}

Layout::~Layout()
{
    // Layer 0 stands for all layers in both purges. The marks are in neither list and have to be
    // deleted separately.
    RemoveLayout(0);
    for (const auto& mark : mStandMarks) delete mark.first;
}

void Layout::MarkStands(const char* file)
{
    if (!ProgramReportOn() || KGlob.World == nullptr) return;
    // Marks that have spoken go; a screen that swaps its pages keeps one.
    std::vector<std::pair<Sprite*, EventO*>> kept;
    for (const auto& mark : mStandMarks) {
        // The event is asked before its sprite is deleted. Marks that have not reported yet are
        // kept, so their screens still get their line.
        if (static_cast<EventStands*>(mark.second)->Done())
            delete mark.first;
        else
            kept.push_back(mark);
    }
    mStandMarks.swap(kept);
    // The texts drawn from now on are this page's: their report lines name
    // it, and the text check weighs them against the table it uses.
    SetTextReportScreen(LayoutName(file).c_str());
    Sprite* mark = new Sprite(nullptr, SF_ONSCREEN);
    // The mark has no picture and stands at the hidden position; it is there only to carry the
    // event.
    mark->SetCord(SPRITE_HIDDEN_X, 0, 0, 0);
    auto* stands = new EventStands(LayoutName(file));
    mark->AddEvent(stands);
    mStandMarks.emplace_back(mark, stands);
}

int Layout::SendCommand(int layer, int ctrlId, int command)
{
    // Id 0 addresses the layout itself, any other id the first item with that id on the layer.
    if (ctrlId == 0) return ProcessCommand(layer, 0, command);
    _LayoutItem* item = GetItem(layer, ctrlId);
    if (!item) return TK_FALSE;
    return item->control->ProcessCommand(ctrlId, command);
}

int Layout::ProcessCommand(int, int, int)
{
    return TK_FALSE;
}

int Layout::AppendLayout(int layer, char* dir, char* file)
{
    const std::string folder = MachinePath(std::string(LAYOUT_BASE) + (dir ? dir : ""));
    // Folder and file are joined as they are, so dir has to end with its own slash.
    const std::string path = folder + (file ? file : "");
    std::string data, error;
    const LayoutRead read = ReadLayoutFile(path, data, error);
    if (read == LayoutRead::Missing || read == LayoutRead::Failed) {
        std::printf("Layout::AppendLayout() - Unable to open layout file %s!\n", path.c_str());
        ReportDamagedFile(LayoutFileName(path), error, "the machine shows the operator page without its controls");
        return TK_FALSE;
    }
    // Images are loaded by names relative to FileLoc, so it must be set before the first
    // CreateItem. A file that cannot be opened leaves the former folder in place.
    std::snprintf(FileLoc, FILE_LOC_SIZE, "%s", folder.c_str());
    if (read == LayoutRead::TooLarge) {
        ReportDamagedFile(LayoutFileName(path), error, "the machine shows the operator page without its controls");
        return TK_FALSE;
    }
    std::vector<LayoutEntry> entries;
    std::vector<LayoutProblem> problems;
    const bool usable = ParseLayoutData(data.data(), data.size(), entries, problems);
    // The check can add problems, but these do not stop the build: the entries with a known type
    // are still tried, and one that cannot be made is passed over. Only data the parser calls
    // unusable ends here, after it has been reported.
    if (usable) CheckLayoutEntries(entries, problems);
    ReportLayoutProblems(path, entries, problems);
    if (!usable) return TK_FALSE;
    for (LayoutEntry& e : entries) {
        if (e.type < 0) continue;
        if (e.group)
            CreateGroup(layer, e.type, e.params.get());
        else
            CreateItem(layer, e.type, e.params.get());
    }
    // Sent after all entries were tried, so the layout's handler can look up any control that was
    // made, unlike the CMD_CREATE each item gets on insertion.
    SendCommand(layer, 0, CMD_CREATE);
    MarkStands(file);
    return TK_TRUE;
}

int Layout::SetItemText(int layer, int ctrlId, const char* text, int format, int colour)
{
    _LayoutItem* item = GetItem(layer, ctrlId);
    if (!item) return TK_FALSE;
    char* shown = const_cast<char*>(text ? text : "");
    // A text box takes no colour here, so the colour argument counts only for a plain text. Other
    // controls, buttons with captions included, give TK_FALSE.
    if (auto* box = dynamic_cast<TextBox*>(item->control)) return box->SetText(shown, format) ? TK_TRUE : TK_FALSE;
    if (auto* caption = dynamic_cast<TTFText*>(item->control))
        return caption->SetText(shown, format, colour) ? TK_TRUE : TK_FALSE;
    return TK_FALSE;
}

int Layout::ShowItem(int layer, int ctrlId, int state)
{
    _LayoutItem* item = GetItem(layer, ctrlId);
    return item ? item->control->ShowState(state) : TK_FALSE;
}

int Layout::CreateItem(int layer, int type, _LayoutItemParam* b)
{
    if (!b) return TK_FALSE;
    const int id = b->Number(LP_CTRLID);
    // Looks up a control named by id in a parameter slot. The result is null for an empty slot,
    // and also for a control on another layer or further down the file.
    auto ref = [&](int slot) -> Control* {
        if (!b->Get(slot)[0]) return nullptr;
        _LayoutItem* item = GetItem(layer, b->Number(slot));
        return item ? item->control : nullptr;
    };
    auto image = [&](int slot) { return dynamic_cast<Image*>(ref(slot)); };
    Control* made = nullptr;
    // A case whose references are missing or of the wrong type leaves made null; then nothing is
    // inserted and the result is TK_FALSE.
    switch (type) {
    case LIT_IMAGE:
        made = new LayoutImage(this, layer, id, mGlobals, Slot(b, LP_FILE), b->Number(LP_VISIBLE));
        break;
    case LIT_IMAGEREF:
        if (Image* source = image(LP_REFA)) made = new LayoutImageRef(this, layer, id, source, b->Number(LP_VISIBLE));
        break;
    case LIT_TEXT:
        made = new LayoutTTFText(this, layer, id, Slot(b, LP_TEXT), b->Number(LP_WIDTH), b->Number(LP_HEIGHT),
            Slot(b, LP_FONT), LayoutTextSize(*b), b->Number(LP_FORMAT), ColourOf(*b));
        break;
    case LIT_TEXTBOX:
        if (Image* background = image(LP_REFA))
            made = new LayoutTextBox(this, layer, id, background->GetBmp(), Slot(b, LP_TEXT), Slot(b, LP_FONT),
                LayoutTextSize(*b), b->Number(LP_FORMAT), ColourOf(*b));
        break;
    case LIT_ACTIVEAREA: {
        auto* area = new LayoutActiveArea(this, layer, id, b->Number(LP_WIDTH), b->Number(LP_HEIGHT));
        area->Enable(b->Number(LP_DISABLE) ? TK_FALSE : TK_TRUE);
        area->SoundOn(b->Number(LP_MODE) == 1 ? TK_FALSE : TK_TRUE);
        made = area;
        break;
    }
    case LIT_POPBUTTON:
    case LIT_TOGGLEBUTTON: {
        Image* normal = image(LP_REFA);
        Image* pressed = image(LP_REFB);
        if (!normal || !pressed) break;
        Button* button;
        if (type == LIT_POPBUTTON)
            button = new LayoutPopButton(this, layer, id, normal->GetBmp(), pressed->GetBmp(), 100UL);
        else
            button = new LayoutToggleButton(this, layer, id, normal->GetBmp(), pressed->GetBmp());
        if (b->Get(LP_TEXT)[0]) button->SetText(Slot(b, LP_TEXT), Slot(b, LP_FONT), LayoutTextSize(*b), ColourOf(*b));
        button->Enable(b->Number(LP_DISABLE) ? TK_FALSE : TK_TRUE);
        made = button;
        break;
    }
    case LIT_SPINNER: {
        auto* display = dynamic_cast<TextBox*>(ref(LP_REFA));
        auto* up = dynamic_cast<ActiveArea*>(ref(LP_REFB));
        auto* down = dynamic_cast<ActiveArea*>(ref(LP_REFC));
        if (!display || (!up && !down)) break;
        auto* spinner = new LayoutSpinner(this, layer, id, display, up, down, Slot(b, LP_TEXT), 0, 1);
        // The range goes before the value, because a new spinner clamps to 0 to 100. For a range
        // of 500 to 1000 and the value 700, the other order would cut 700 to 100 and then raise it
        // to 500.
        spinner->SetRange(b->Number(LP_MIN), b->Number(LP_MAX));
        spinner->SetValue(b->Number(LP_VALUE));
        spinner->SetStep(b->Number(LP_STEP));
        made = spinner;
        break;
    }
    case LIT_TIMER:
        made = new LayoutTimer(this, layer, id, b->Number(LP_VALUE));
        break;
    default:
        break;
    }
    if (!made) return TK_FALSE;
    // Placed and shown only after the caption exists, so that a button passes both on to it.
    made->SetLoc(b->Number(LP_X), b->Number(LP_Y), b->Number(LP_Z));
    made->ShowState(b->Number(LP_SHOWSTATE));
    return InsertItem(new _LayoutItem{type, layer, id, made, nullptr});
}

int Layout::CreateGroup(int layer, int type, _LayoutItemParam* b)
{
    if (!b || (type != LGT_CTRLGROUP && type != LGT_TOGGLEGROUP)) return TK_FALSE;
    GControl* group;
    LayoutToggleGroup* toggles = nullptr;
    if (type == LGT_CTRLGROUP) {
        group = new LayoutCtrlGroup();
    } else {
        toggles = new LayoutToggleGroup(b->Number(LP_MODE));
        group = toggles;
    }
    // The slots from LP_REFA to the end hold member ids. Zeros and ids not found on the layer are
    // skipped, so a group may end up with fewer members than listed, or none.
    for (int slot = LP_REFA; slot < LAYOUT_PARAM_COUNT; ++slot) {
        const int ref = b->Number(slot);
        _LayoutItem* item = ref ? GetItem(layer, ref) : nullptr;
        if (!item) continue;
        if (toggles) {
            // Goes through Add rather than AddCtrl, because Add also presses the first member of a
            // radio group. Controls that are not toggle buttons are left out.
            if (auto* t = dynamic_cast<ToggleButton*>(item->control)) toggles->Add(t);
        } else {
            group->AddCtrl(item->control);
        }
    }
    return InsertGroup(new _LayoutGroupList{type, layer, b->Number(LP_CTRLID), group, nullptr});
}

int Layout::InsertItem(_LayoutItemList* record)
{
    if (!record) return TK_FALSE;
    // Appending keeps the list in creation order; where two items share layer and id, GetItem
    // finds the older one.
    _LayoutItem** end = &mItems;
    while (*end) end = &(*end)->next;
    record->next = nullptr;
    *end = record;
    // The record must be linked by now, since SendCommand finds the control through the list.
    SendCommand(record->layer, record->ctrlId, CMD_CREATE);
    return TK_TRUE;
}

int Layout::RemoveItem(_LayoutItemList* record, _LayoutItemList** out)
{
    for (_LayoutItem** link = &mItems; *link; link = &(*link)->next) {
        if (*link != record) continue;
        // Sent while the record is still linked, so the handler can reach the control one last
        // time.
        SendCommand(record->layer, record->ctrlId, CMD_DESTROY);
        // The screen's handler may itself have removed records: look again.
        for (_LayoutItem** again = &mItems; *again; again = &(*again)->next) {
            if (*again == record) {
                *again = record->next;
                record->next = nullptr;
                // From here the record and its control belong to the caller, who has to delete
                // both.
                if (out) *out = record;
                return TK_TRUE;
            }
        }
        // The handler removed the record itself. The outer walk is not resumed, because its link
        // may lie in a record that is gone.
        return TK_FALSE;
    }
    return TK_FALSE;
}

void Layout::PurgeItemList(int layer, int ctrlId)
{
    auto matches = [&](const _LayoutItem* r) {
        // Layer 0 takes everything and ignores ctrlId; on another layer, ctrlId 0 takes the whole
        // layer.
        if (layer == 0) return true;
        return r->layer == layer && (ctrlId == 0 || r->ctrlId == ctrlId);
    };
    // Collected first: the destroy handlers must not pull the list out from
    // under the walk.
    std::vector<_LayoutItem*> doomed;
    for (_LayoutItem* r = mItems; r; r = r->next)
        if (matches(r)) doomed.push_back(r);
    for (_LayoutItem* r : doomed) {
        _LayoutItem* taken = nullptr;
        // A record that an earlier handler already removed is not found, and RemoveItem has then
        // only compared its address, so nothing is deleted twice.
        if (RemoveItem(r, &taken) && taken) {
            // A spinner routes its display and areas: they must not keep
            // pointing at it once it is gone.
            if (Router* gone = dynamic_cast<Router*>(taken->control))
                for (_LayoutItem* other = mItems; other; other = other->next)
                    if (other->control->GetRouter() == gone) other->control->SetRouter(nullptr);
            delete taken->control;
            delete taken;
        }
    }
}

int Layout::InsertGroup(_LayoutGroupList* record)
{
    if (!record) return TK_FALSE;
    _LayoutGroupList** end = &mGroups;
    while (*end) end = &(*end)->next;
    record->next = nullptr;
    *end = record;
    return TK_TRUE;
}

int Layout::RemoveGroup(_LayoutGroupList* record, _LayoutGroupList** out)
{
    for (_LayoutGroupList** link = &mGroups; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            if (out) *out = record;
            return TK_TRUE;
        }
    }
    return TK_FALSE;
}

void Layout::PurgeGroupList(int layer, int ctrlId)
{
    _LayoutGroupList** link = &mGroups;
    while (*link) {
        _LayoutGroupList* r = *link;
        const bool match = layer == 0 || (r->layer == layer && (ctrlId == 0 || r->ctrlId == ctrlId));
        if (!match) {
            // The link moves on only past a record that stays. After a removal it already points
            // at the next one.
            link = &r->next;
            continue;
        }
        *link = r->next;
        // The members stay, but must no longer name the group as router.
        for (Control* c = r->group->GetCtrl(0); c; c = r->group->GetCtrl(0)) {
            // A member that has since been given another router keeps it.
            if (c->GetRouter() == r->group) c->SetRouter(nullptr);
            r->group->RemoveCtrl(c);
        }
        delete r->group;
        delete r;
    }
}

int Layout::CountItems(int layer) const
{
    int n = 0;
    for (_LayoutItem* r = mItems; r; r = r->next)
        if (r->layer == layer) ++n;
    return n;
}

int Layout::CountGroups(int layer) const
{
    int n = 0;
    for (_LayoutGroupList* r = mGroups; r; r = r->next)
        if (r->layer == layer) ++n;
    return n;
}

_LayoutItem* Layout::GetItem(int layer, int ctrlId) const
{
    for (_LayoutItem* r = mItems; r; r = r->next)
        if (r->layer == layer && r->ctrlId == ctrlId) return r;
    return nullptr;
}

_LayoutGroupList* Layout::GetGroup(int layer, int ctrlId) const
{
    for (_LayoutGroupList* r = mGroups; r; r = r->next)
        if (r->layer == layer && r->ctrlId == ctrlId) return r;
    return nullptr;
}

int Layout::DestroyItem(int layer, int ctrlId)
{
    // The purge returns nothing, so success is read from the shrunken count. Several items with
    // the same id all go in one call.
    const int before = CountItems(layer);
    PurgeItemList(layer, ctrlId);
    return CountItems(layer) < before ? TK_TRUE : TK_FALSE;
}

int Layout::DestroyGroup(int layer, int ctrlId)
{
    const int before = CountGroups(layer);
    PurgeGroupList(layer, ctrlId);
    return CountGroups(layer) < before ? TK_TRUE : TK_FALSE;
}

int Layout::RemoveLayout(int layer)
{
    // Groups go first, while the members they point at still exist and can be given up one by one.
    PurgeGroupList(layer, 0);
    PurgeItemList(layer, 0);
    SendCommand(layer, 0, CMD_DESTROY);
    // TK_FALSE means that items stand on the layer again, as when a destroy handler has made new
    // ones.
    return CountItems(layer) == 0 ? TK_TRUE : TK_FALSE;
}

void ArrangeCtrls(_LayoutItem** items, int* shown)
{
    if (!items || !shown) return;
    int count = 0;
    while (count < ARRANGE_MAX && items[count]) ++count;
    std::vector<int> xs(count), ys(count), zs(count);
    // All places are read before any control moves, as a move would overwrite a place still to be
    // given out.
    for (int i = 0; i < count; ++i) items[i]->control->GetLoc(&xs[i], &ys[i], &zs[i]);
    int k = 0;
    for (int i = 0; i < count; ++i) {
        Control* c = items[i]->control;
        // Shown controls close up into the first places, in order. With y at 10, 20 and 30 and the
        // middle one hidden, the third moves to 20; the hidden one keeps its own place. State 0
        // shows and 1 hides.
        if (shown[i]) {
            c->ShowState(0);
            c->SetLoc(xs[k], ys[k], zs[k]);
            ++k;
        } else {
            c->ShowState(1);
        }
    }
}

void AlignCtrls(_LayoutItem** items, int* shown, int x, int y)
{
    if (!items || !shown) return;
    int count = 0;
    while (count < ARRANGE_MAX && items[count]) ++count;
    std::vector<int> xs, ys;
    // Each coordinate counts once, so a column holding more controls does not pull the centre
    // towards itself: x values of 100, 100 and 200 give a mean of 150, not 133.
    auto addDistinct = [](std::vector<int>& values, int v) {
        for (int have : values)
            if (have == v) return;
        values.push_back(v);
    };
    for (int i = 0; i < count; ++i) {
        if (!shown[i]) continue;
        int cx = 0, cy = 0;
        items[i]->control->GetLoc(&cx, &cy, nullptr);
        addDistinct(xs, cx);
        addDistinct(ys, cy);
    }
    auto mean = [](const std::vector<int>& values) {
        float sum = 0.0f;
        for (int v : values) sum += static_cast<float>(v);
        return values.empty() ? 0.0f : sum / static_cast<float>(values.size());
    };
    // One offset moves all shown controls, so their spacing is kept. With a mean of 150 and x of
    // 160, each moves 10 to the right. Fractions are cut towards zero, so half a pixel moves
    // nothing.
    const int dx = static_cast<int>(static_cast<float>(x) - mean(xs));
    const int dy = static_cast<int>(static_cast<float>(y) - mean(ys));
    for (int i = 0; i < count; ++i) {
        if (!shown[i]) continue;
        int cx = 0, cy = 0, cz = 0;
        items[i]->control->GetLoc(&cx, &cy, &cz);
        items[i]->control->SetLoc(cx + dx, cy + dy, cz);
    }
}
