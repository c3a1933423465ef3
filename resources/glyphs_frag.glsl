#version 120
// Glyph pass, per sprite fragment: draws the arrow image turned to the
// velocity direction. The arrow image points along +s with its tip at the
// right edge; its alpha is the arrow's shape.

uniform sampler2D tex_arrow;      // unit 1
uniform sampler1D tex_transfer;   // unit 3
uniform int colorCoding;          // 1: colour from the data value via the transfer table

varying vec2 arrowDirection;      // unit direction on screen, x right, y up
varying float dataValue;          // normalised; below 0 where the channel has no data

// The colour-coding pass's no-data colour.
const vec3 noDataColour = vec3(1.0, 0.0, 1.0);

// The data texels hold values normalised to the channel's range; the
// transfer function's axis may span another (centred on zero): input =
// value * valueMapping.x + valueMapping.y.
uniform vec2 valueMapping;

float transferCoordinate(float value)
{
    value = value * valueMapping.x + valueMapping.y;
    const float entries = 512.0;
    return (clamp(value, 0.0, 1.0) * (entries - 1.0) + 0.5) / entries;
}

void main()
{
    // gl_PointCoord.t runs from the top of the sprite down; turn it upwards.
    vec2 offset = vec2(gl_PointCoord.s - 0.5, 0.5 - gl_PointCoord.t);
    vec2 side = vec2(-arrowDirection.y, arrowDirection.x);
    vec2 arrowCoordinate = vec2(dot(offset, arrowDirection), dot(offset, side)) + 0.5;
    if (any(lessThan(arrowCoordinate, vec2(0.0))) || any(greaterThan(arrowCoordinate, vec2(1.0))))
        discard;

    vec4 arrow = texture2D(tex_arrow, arrowCoordinate);
    vec3 colour = colorCoding != 1 ? vec3(1.0)
                : dataValue < 0.0  ? noDataColour
                                   : texture1D(tex_transfer, transferCoordinate(dataValue)).rgb;
    gl_FragColor = vec4(colour, arrow.a * gl_Color.a);
}
