#version 120
// Glyph pass, per lattice point: reads the velocity direction and magnitude
// under the point from the vector texture and sizes the point sprite.
//
// The vector texture stores direction d in texel units, x along the texel
// columns and y down the rows (the view's orientation), as
// R = 0.5 + 0.5 * d.y, G = 0.5 - 0.5 * d.x, so d = (1 - 2G, 2R - 1);
// B is the magnitude, clamped to 0..1 by the texture format; A is 1 where
// the field has a velocity and 0 where it is missing, mixed by the linear
// filter into the share of present texels: below one half no arrow is drawn.
// The data texture holds value x presence and presence (colorcoding_frag).

uniform sampler2D tex_vector;     // unit 0
uniform sampler2D tex_data;       // unit 2
uniform int arrowScaling;         // 1: sprite shrinks with the magnitude
uniform int arrowSize;            // sprite edge in pixels
uniform vec2 fieldSize;           // texels along x and y: the field fills the unit square
uniform vec2 viewportSize;        // pixels

varying vec2 arrowDirection;      // unit direction on screen, x right, y up
varying float dataValue;          // normalised channel value at the point; -1: no data

void main()
{
    // Texture coordinate equals view position; the texture matrix scales it
    // into the content of a padded texture.
    vec2 fieldCoordinate = (gl_TextureMatrix[0] * vec4(gl_Vertex.xy, 0.0, 1.0)).xy;
    vec4 vectorTexel = texture2DLod(tex_vector, fieldCoordinate, 0.0);
    if (vectorTexel.a < 0.5) {
        // No velocity here: the point is placed beyond the far plane and clipped.
        gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
        gl_PointSize = 1.0;
        arrowDirection = vec2(1.0, 0.0);
        dataValue = -1.0;
        gl_FrontColor = vec4(0.0);
        return;
    }
    vec3 vector = vectorTexel.rgb;
    vec2 texelDirection = vec2(1.0 - 2.0 * vector.g, 2.0 * vector.r - 1.0);

    // A texel is 1 / fieldSize view units wide and high, which differ
    // whenever the field is not square. Then through the projection, so that
    // a mirrored view turns the arrows with it, and onto the viewport's pixels.
    vec2 viewDirection = texelDirection / fieldSize;
    vec2 clipDirection = (gl_ModelViewProjectionMatrix * vec4(viewDirection, 0.0, 0.0)).xy;
    vec2 screenDirection = clipDirection * viewportSize;
    float screenLength = length(screenDirection);
    arrowDirection = screenLength > 1.0e-6 ? screenDirection / screenLength : vec2(1.0, 0.0);

    vec2 dataTexel = texture2DLod(tex_data, fieldCoordinate, 0.0).rg;
    dataValue = dataTexel.g < 0.5 ? -1.0 : clamp(dataTexel.r / dataTexel.g, 0.0, 1.0);

    float scale = arrowScaling == 1 ? clamp(vector.b, 0.0, 1.0) : 1.0;
    gl_PointSize = float(arrowSize) * scale;
    gl_Position = ftransform();
    gl_FrontColor = gl_Color;
}
