// engine/ui/draw — what puts the UI on the screen: fonts, the glyph atlas, text layout, pictures
// and the canvas drawing. A library of its own (mt_ui_draw) so that the UI model, and every game
// component built on it, stays free of FreeType and the renderer.
#pragma once

#include "engine/ui/draw/font_library.h"     // FontLibrary: fontconfig lookup, FreeType faces
#include "engine/ui/draw/glyph_atlas.h"      // GlyphAtlas: glyphs rasterised on demand, the missing-glyph box
#include "engine/ui/draw/picture_library.h"  // PictureLibrary: PNG resources and our own pictures
#include "engine/ui/draw/text_layout.h"      // TextLayouter: UTF-8, line breaks, alignment, truncation
#include "engine/ui/draw/ui_renderer.h"      // UiRenderer: canvases drawn after the 3D pass; text measure
