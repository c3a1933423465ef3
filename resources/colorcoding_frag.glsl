#version 110
// Colour-coding pass: the data texture holds the channel value normalised to
// 0..1; the transfer texture (512 RGBA entries) turns it into a colour.

uniform sampler2D tex_data;       // unit 0
uniform sampler1D tex_transfer;   // unit 1

// Maps 0..1 onto the centres of the first and last table entries, so the
// ends of the range never blend with the texture border.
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
    float value = texture2D(tex_data, gl_TexCoord[0].st).r;
    gl_FragColor = texture1D(tex_transfer, transferCoordinate(value));
}
