#version 110
// Colour-coding pass: the data texture holds the channel value normalised to
// 0..1 times its presence in R and the presence (1 where the field has a
// value, 0 where it is missing) in G; the transfer texture (512 RGBA
// entries) turns the value into a colour. Linear filtering mixes R and G
// alike, so R / G is the mean of the present texels only, and where G falls
// below one half the nearer texels are missing: the fixed no-data colour.

uniform sampler2D tex_data;       // unit 0
uniform sampler1D tex_transfer;   // unit 1

// Opaque magenta: no colour map of the editor's kind (viridis, magma,
// cividis, coolwarm, grey, turbo) passes through it.
const vec4 noDataColour = vec4(1.0, 0.0, 1.0, 1.0);

// The data texels hold values normalised to the channel's range; the
// transfer function's axis may span another (centred on zero): input =
// value * valueMapping.x + valueMapping.y.
uniform vec2 valueMapping;

// Maps 0..1 onto the centres of the first and last table entries, so the
// ends of the range never blend with the texture border.
float transferCoordinate(float value)
{
    value = value * valueMapping.x + valueMapping.y;
    const float entries = 512.0;
    return (clamp(value, 0.0, 1.0) * (entries - 1.0) + 0.5) / entries;
}

void main()
{
    vec2 texel = texture2D(tex_data, gl_TexCoord[0].st).rg;
    if (texel.g < 0.5)
        gl_FragColor = noDataColour;
    else
        gl_FragColor = texture1D(tex_transfer, transferCoordinate(texel.r / texel.g));
}
