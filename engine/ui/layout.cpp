/*
 * Sizes and places the children of layout groups. runLayoutGroups() walks the groups from shallow
 * to deep, fits a group's own rect when it has an enabled ContentFitter, then calls arrange().
 * Preferred sizes travel the other way: preferredSizeOf() asks a nested group for preferred(),
 * which may ask its own children in turn. Placing a child rewrites its anchors and position, so
 * values set there by hand do not last past the next pass.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/reset.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphics.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

std::vector<LayoutGroup*>& groups() {
    static std::vector<LayoutGroup*> g;
    return g;
}
std::vector<UiRect*>& scratch() {
    static std::vector<UiRect*> s;
    return s;
}
void resetLayout() {
    groups().clear();
    scratch().clear();
}
ON_ENGINE_RESET(resetLayout)

int depthOf(const Transform& t) {
    // A transform without a parent has depth 0.
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}

// Puts a child's top-left corner at (x, y) of the parent rect (y measured down from the top).
void place(UiRect& child, const Rect& parent, float x, float yDown, Vector2 size) {
    // Both anchors meet at the parent's top-left corner, so grow takes the full size and pos is
    // the offset of the pivot from that corner.
    child.lo = child.hi = {0.0f, 1.0f};
    child.grow = size;
    (void)parent;
    // For x 10, yDown 20, size 100 by 40 and a centred pivot, pos is (60, -40): y goes up in pos,
    // hence the minus signs.
    child.pos = {x + child.pivot.x * size.x, -yDown - (1.0f - child.pivot.y) * size.y};
}

}  // namespace

void LayoutGroup::onEnable() { groups().push_back(this); }
void LayoutGroup::onDisable() {
    auto& v = groups();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
const std::vector<LayoutGroup*>& LayoutGroup::all() { return groups(); }

void LayoutGroup::children(std::vector<UiRect*>& out) const {
    out.clear();
    const Transform& t = transform();
    for (std::size_t i = 0; i < t.childCount(); ++i) {
        SceneObject& o = t.child(i).object();
        // Tests the child's own flag, so an inactive ancestor does not empty the list.
        if (!o.activeSelf()) continue;
        UiRect* r = o.find<UiRect>();
        if (!r) continue;
        if (const LayoutElement* e = o.find<LayoutElement>(); e && e->ignoreLayout) continue;
        out.push_back(r);
    }
}

// Later sources override earlier ones: the rect's grow, then text, then an enabled group, then the
// LayoutElement. A negative value in the element leaves that axis alone, and the minimum is
// applied last, so a text 80 wide with a minimum of 100 and no preferred width gives 100.
Vector2 preferredSizeOf(const UiRect& rect) {
    const SceneObject& o = rect.object();
    Vector2 size{rect.grow.x, rect.grow.y};
    if (const Text* t = o.find<Text>()) size = t->preferredSize();
    if (LayoutGroup* g = o.find<LayoutGroup>(); g && g->enabled()) size = g->preferred();
    if (const LayoutElement* e = o.find<LayoutElement>()) {
        if (e->preferredSize.x >= 0.0f) size.x = e->preferredSize.x;
        if (e->preferredSize.y >= 0.0f) size.y = e->preferredSize.y;
        if (e->minSize.x >= 0.0f) size.x = std::max(size.x, e->minSize.x);
        if (e->minSize.y >= 0.0f) size.y = std::max(size.y, e->minSize.y);
    }
    return size;
}

Vector2 LinearLayout::preferred() {
    std::vector<UiRect*>& kids = scratch();
    children(kids);
    // Index of the stacking axis in a Vector2, 1 for y; 1 - main is then the cross axis.
    const int main = vertical ? 1 : 0;
    Vector2 total{padding.left + padding.right, padding.top + padding.bottom};
    float along = 0.0f, across = 0.0f;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const Vector2 p = preferredSizeOf(*kids[i]);
        // Spacing goes before each child but the first, so n children get n - 1 gaps.
        along += p[main] + (i > 0 ? spacing : 0.0f);
        across = std::max(across, p[1 - main]);
    }
    total[main] += along;
    total[1 - main] += across;
    return total;
}

Vector2 LinearLayout::arrange() {
    UiRect* self = object().find<UiRect>();
    if (!self) return {};
    const Vector2 want = preferred();
    std::vector<UiRect*>& kids = scratch();
    children(kids);
    const Rect box = self->rect();
    const int main = vertical ? 1 : 0;
    const float inner[2] = {box.width - padding.left - padding.right, box.height - padding.top - padding.bottom};
    const bool control[2] = {controlWidth, controlHeight};
    const bool expand[2] = {expandWidth, expandHeight};
    // Room left on the stacking axis once children and gaps are counted; padding is taken out of
    // want because inner already excludes it. With inner 300, children of 100 and 80 and spacing
    // 10, spare is 110 and each child's share 55, giving 155 + 10 + 135 = 300. Content that is too
    // long yields 0, so children are not shrunk.
    const float spare = std::max(0.0f, inner[main] - (want[main] - (main ? padding.top + padding.bottom
                                                                          : padding.left + padding.right)));
    const float share = expand[main] && control[main] && !kids.empty() ? spare / static_cast<float>(kids.size()) : 0.0f;
    float cursor = 0.0f;
    for (UiRect* child : kids) {
        Vector2 size = preferredSizeOf(*child);
        // An axis the layout does not control keeps its current size; place() writes the same size
        // back, so repeated passes do not change it.
        if (!control[0]) size.x = child->size().x;
        if (!control[1]) size.y = child->size().y;
        if (control[1 - main] && expand[1 - main]) size[1 - main] = inner[1 - main];
        size[main] += share;
        float x, y;
        if (vertical) {
            x = padding.left;
            y = padding.top + cursor;
        } else {
            x = padding.left + cursor;
            y = padding.top;
        }
        place(*child, box, x, y, size);
        cursor += size[main] + spacing;
    }
    return want;
}

int GridLayout::columnsFor(float innerWidth) const {
    if (columns > 0) return columns;
    // Adding one spacing to the width accounts for the last column having no gap after it: 320
    // wide with cells of 100 and spacing 10 gives 330 / 110 = 3. At least one column remains
    // however narrow the rect, which also keeps the divisions by the column count valid.
    return std::max(1, static_cast<int>((innerWidth + cellSpacing.x) / (cellSize.x + cellSpacing.x)));
}

Vector2 GridLayout::preferred() {
    std::vector<UiRect*>& kids = scratch();
    children(kids);
    const int n = static_cast<int>(kids.size());
    // A fixed column count needs no rect. With automatic columns and no rect, the width of one
    // cell is passed instead, which gives one column.
    const UiRect* self = columns > 0 ? nullptr : object().find<UiRect>();
    const int cols = columnsFor(self ? self->size().x - padding.left - padding.right : cellSize.x);
    // Rounds up, so 7 children in 3 columns take 3 rows.
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    // Two children in a three-column grid claim the width of two columns only.
    const int usedCols = std::min(cols, n);
    return {padding.left + padding.right + usedCols * cellSize.x + std::max(0, usedCols - 1) * cellSpacing.x,
            padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * cellSpacing.y};
}

Vector2 GridLayout::arrange() {
    UiRect* self = object().find<UiRect>();
    if (!self) return {};
    const Vector2 want = preferred();
    std::vector<UiRect*>& kids = scratch();
    children(kids);
    const Rect box = self->rect();
    const int cols = columnsFor(box.width - padding.left - padding.right);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Fills row by row: with 3 columns, child 4 lands in column 1 of row 1, both counted from
        // 0.
        const int col = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;
        place(*kids[i], box, padding.left + col * (cellSize.x + cellSpacing.x),
              padding.top + row * (cellSize.y + cellSpacing.y), cellSize);
    }
    return want;
}

void ContentFitter::fit() {
    UiRect* self = object().find<UiRect>();
    if (!self) return;
    // Without an enabled group or a text the current grow is used.
    Vector2 p = self->grow;
    if (LayoutGroup* g = object().find<LayoutGroup>(); g && g->enabled()) p = g->preferred();
    else if (const Text* t = object().find<Text>()) p = t->preferredSize();
    if (fitWidth) self->setSizeKeepingAnchors(0, p.x);
    if (fitHeight) self->setSizeKeepingAnchors(1, p.y);
}

void runLayoutGroups() {
    // Parents first, so a child group lays out inside its final rect.
    // Insertion sort by depth: stable and allocation-free (the order rarely changes).
    auto& list = groups();
    for (std::size_t i = 1; i < list.size(); ++i) {
        LayoutGroup* g = list[i];
        const int d = depthOf(g->transform());
        std::size_t j = i;
        // Strictly greater, so groups of equal depth keep their order.
        for (; j > 0 && depthOf(list[j - 1]->transform()) > d; --j) list[j] = list[j - 1];
        list[j] = g;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        LayoutGroup* g = list[i];
        if (!g->isActiveAndEnabled()) continue;
        // Fitting comes first because arrange() reads the group's rect and has to see the fitted
        // size.
        if (ContentFitter* f = g->object().find<ContentFitter>(); f && f->enabled()) f->fit();
        g->arrange();
    }
}

}  // namespace engine
