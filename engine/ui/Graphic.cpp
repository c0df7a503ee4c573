/*
 * Paints a graphic in layers, back to front: shadow, four outline copies, then the graphic itself
 * at no offset.
 */
#include "engine/ui/Graphic.h"

#include "engine/app/App.h"
#include "engine/node/Node.h"

namespace engine {

Resources* Graphic::AppResources() {
    App* app = App::Current();
    return app ? &app->GetResources() : nullptr;
}

void Graphic::Draw(RenderContext& ctx) {
    Color color = GetNode().GetColor() * _stateTint;
    // Fully transparent graphics skip their effects too.
    if (color.a <= 0) return;
    if (auto* s = GetNode().GetComponent<Shadow>(); s && s->Enabled()) {
        Color c = s->effectColor;
        // Effects fade with the graphic: an effect alpha of 0.5 on a graphic at 0.5 draws at 0.25.
        c.a *= color.a;
        DrawGraphic(ctx, s->effectDistance, c);
    }
    if (auto* o = GetNode().GetComponent<Outline>(); o && o->Enabled()) {
        Color c = o->effectColor;
        c.a *= color.a;
        Vec2 d = o->effectDistance;
        for (Vec2 off : {Vec2{d.x, d.y}, Vec2{-d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, -d.y}})
            DrawGraphic(ctx, off, c);
    }
    DrawGraphic(ctx, {0, 0}, color);
}

}  // namespace engine
