#pragma once

// How the arrow glyphs are drawn, as the panel sets it.
struct GlyphSettings
{
    bool shown = true;
    bool colourCoded = false;    // arrows take the transfer function's colour
    bool scaled = false;         // arrow length follows the speed
    float spacing = 0.1f;        // view units between glyph centres
    int size = 30;               // pixels
    float alpha = 1.0f;
};
