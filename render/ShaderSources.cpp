/*
 * Supplies the GLSL for lit meshes, the sky, unlit geometry and the 2D canvas, and specialises it
 * by inserting #define lines into the text. litVertexVariant and litVariant both take their
 * defines from styleDefines, which asks litPerVertex whether lighting and fog belong in the vertex
 * stage. Both must be called with the same arguments: the defines decide which values pass between
 * the stages, and a mismatched pair would not link. Everything here is string work and needs no GL
 * context.
 */
#include "render/ShaderSources.h"

namespace render::shaders {

// Shared by the lit and unlit fragment shaders. With FOG_MODE defined (withFogMode), only that
// mode's formula is compiled: a software renderer computes every side of a branch.
#define LOGHAUL_FOG_GLSL                                                                         \
    "uniform int uFogMode;\n"                                                                    \
    "uniform vec3 uFogColour;\n"                                                                 \
    "uniform vec3 uFogParams;\n" /* start, end, density */                                       \
    "uniform vec3 uEye;\n"                                                                       \
    "float fogLinear(float d) {\n"                                                               \
    "    return clamp((uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);\n" \
    "}\n"                                                                                        \
    "float fogExp(float d) { return exp(-uFogParams.z * d); }\n"                                 \
    "float fogExp2(float d) { float k = uFogParams.z * d; return exp(-k * k); }\n"               \
    "float fogFactor(vec3 world) {\n" /* 1 clear, 0 all fog */                                   \
    "#if !defined(FOG_MODE)\n"                                                                   \
    "    if (uFogMode == 0) return 1.0;\n"                                                       \
    "    float d = length(world - uEye);\n"                                                      \
    "    return uFogMode == 1 ? fogLinear(d) : (uFogMode == 2 ? fogExp(d) : fogExp2(d));\n"      \
    "#elif FOG_MODE == 0\n"                                                                      \
    "    return 1.0;\n"                                                                          \
    "#else\n"                                                                                    \
    "    float d = length(world - uEye);\n"                                                      \
    "#if FOG_MODE == 1\n"                                                                        \
    "    return fogLinear(d);\n"                                                                 \
    "#elif FOG_MODE == 2\n"                                                                      \
    "    return fogExp(d);\n"                                                                    \
    "#else\n"                                                                                    \
    "    return fogExp2(d);\n"                                                                   \
    "#endif\n"                                                                                   \
    "#endif\n"                                                                                   \
    "}\n"                                                                                        \
    "vec3 applyFog(vec3 c, vec3 world) {\n"                                                      \
    "#if defined(FOG_MODE) && FOG_MODE == 0\n"                                                   \
    "    return c;\n"                                                                            \
    "#else\n"                                                                                    \
    "    return mix(uFogColour, c, fogFactor(world));\n"                                         \
    "#endif\n"                                                                                   \
    "}\n"

// Inserts after the first newline, because GLSL wants #version ahead of any other directive.
// "#version 330 core\nvoid main() {}" with "#define ROUND\n" becomes three lines. The defines must
// end in a newline, or the last one would swallow the source line after it. A source with no
// newline gets them appended at its very end.
std::string withDefines(std::string_view source, std::string_view defines) {
    std::string out(source);
    const size_t line = out.find('\n');
    out.insert(line == std::string::npos ? out.size() : line + 1, defines);
    return out;
}

// Mode 0 is no fog, 1 linear, 2 exponential, and any other number falls through to exponential
// squared. The text from litVariant already defines FOG_MODE, so this is for sources that have not
// been through it.
std::string withFogMode(std::string_view source, int mode) {
    return withDefines(source, "#define FOG_MODE " + std::to_string(mode) + "\n");
}

// Nothing of the pixel's own position or normal is needed: the colour, the sun and the fog are
// taken at the vertices and only interpolated (the low-poly meshes are flat-shaded, so only
// smooth ground can differ, and by little).
bool litPerVertex(bool lit, bool wet, int localLights) {
    // An unlit mesh qualifies whatever the other two arguments are. A lit, dry mesh with no local
    // lights qualifies; one lamp or a wet surface sends it to the per-pixel path, because the
    // glint and the light falloff change too quickly between vertices.
    return !lit || (!wet && localLights == 0);
}

namespace {

// Returns the define block that both lit stages share. For example, fog 1, colour use 2, lit, wet
// and 3 lights give FOG_MODE 1, COLOUR_USE 2, LIT 1, WET 1 and LOCAL_LIGHTS 3, one per line.
std::string styleDefines(int fogMode, int colourUse, bool lit, bool wet, int localLights) {
    // Every style shaded at the vertices shares one program per fog mode: the colour use and the
    // lighting come as uniforms, paid per vertex, instead of a program (and its compiles) each.
    if (litPerVertex(lit, wet, localLights))
        return "#define VERTEX_SHADED\n#define FOG_MODE " + std::to_string(fogMode) + "\n";
    // Reached only by lit meshes that are wet or have local lights. VERTEX_SHADED stays undefined
    // here because the shaders test it with #ifdef, where even a value of 0 would count as set.
    std::string d = "#define FOG_MODE " + std::to_string(fogMode) + "\n";
    d += "#define COLOUR_USE " + std::to_string(colourUse) + "\n";
    d += std::string("#define LIT ") + (lit ? "1" : "0") + "\n";
    d += std::string("#define WET ") + (wet ? "1" : "0") + "\n";
    // The count is not clamped. It must not exceed 8, the MAX_LIGHTS size of the light arrays in
    // litFragment, which kMaxLights matches on the C++ side.
    d += "#define LOCAL_LIGHTS " + std::to_string(localLights) + "\n";
    return d;
}
}  // namespace

// When litPerVertex is true, colourUse and lit leave no trace in the text, so the caller has to
// supply them as uColourUse and uUnlit.
std::string litVertexVariant(int fogMode, int colourUse, bool lit, bool wet, int localLights) {
    return withDefines(litVertex, styleDefines(fogMode, colourUse, lit, wet, localLights));
}

std::string litVariant(int fogMode, int colourUse, bool lit, bool wet, int localLights) {
    return withDefines(litFragment, styleDefines(fogMode, colourUse, lit, wet, localLights));
}

// The three model rows fill attribute locations 3 to 5, which is why the tint sits at 6. Normals
// need the inverse transpose to stay perpendicular under uneven scale: stretching x by 2 turns (1,
// 1, 0) into (0.5, 1, 0). The result is not unit length, so it is normalised before lighting, here
// or in the fragment stage, and the model must not be flattened to zero volume. For ruts, vertex
// alpha sets the shade: with uRutDarkening 0.4, alpha 0.25 gives 0.7 and alpha 1 leaves the colour
// unchanged.
const char* const litVertex = "#version 330 core\n" LOGHAUL_FOG_GLSL R"(
// VERTEX_SHADED: colour, sun, ambient light and fog at the vertices (no glint, no local lights):
// the fewer values a software rasteriser interpolates, the less it pays per triangle and pixel.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
// Per instance: many copies of one mesh go in one draw. The model matrix comes as its top three
// rows (the last is 0 0 0 1) and the normal matrix is derived here: each input is a fetch a
// software driver compiles into every vertex variant, the biggest part of that compile.
layout(location = 3) in mat3x4 aModelRows;
layout(location = 6) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform float uRutDarkening;
#ifdef VERTEX_SHADED
uniform int uColourUse;  // 0 multiply, 1 ignore, 2 ruts
uniform int uUnlit;
out vec4 vShade;
out float vFog;
#else
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
flat out vec4 vTint;
#endif
// The inverse transpose of the model's linear part applied to the normal: the rows' cross products
// over their determinant.
vec3 worldNormal() {
    vec3 a = aModelRows[0].xyz, b = aModelRows[1].xyz, c = aModelRows[2].xyz;
    vec3 bc = cross(b, c);
    return vec3(dot(bc, aNormal), dot(cross(c, a), aNormal), dot(cross(a, b), aNormal)) / dot(a, bc);
}
void main() {
    // Column by column, as a mat4 times a vec4 would: the same roundings, the same pixels.
    mat4 model = transpose(mat4(aModelRows[0], aModelRows[1], aModelRows[2], vec4(0.0, 0.0, 0.0, 1.0)));
    vec4 w = model * vec4(aPos, 1.0);
#ifdef VERTEX_SHADED
    float rut = mix(1.0 - uRutDarkening, 1.0, clamp(aColour.a, 0.0, 1.0));
    vec4 colour = uColourUse == 0 ? aColour : (uColourUse == 1 ? vec4(1.0) : vec4(rut, rut, rut, 1.0));
    vec3 light = uUnlit != 0 ? vec3(1.0)
                             : uAmbient + uSunColour * max(dot(normalize(worldNormal()), uSunDir), 0.0);
    vShade = aTint * colour * vec4(light, 1.0);
    vFog = fogFactor(w.xyz);
#else
    vWorld = w.xyz;
    vNormal = worldNormal();
    vColour = aColour;
    vTint = aTint;
#endif
    gl_Position = uViewProj * w;
}
)";

// A local light fades to exactly 0 at its range, so leaving out lights beyond it shows no edge. At
// half the range r2 is 0.25, fall 0.75 and att 0.5625 / 2, about 0.28. Full wetness keeps 60% of
// the base colour. The glint is added after the light is multiplied in, so a dark surface does not
// dim it, and fog comes last, so it hides the glint too. The #ifndef defaults let the plain text
// compile without styleDefines, as a lit, dry surface without local lights.
const char* const litFragment =
    "#version 330 core\n"
    "#define MAX_LIGHTS 8\n" LOGHAUL_FOG_GLSL R"(
// Built per style (litVariant): COLOUR_USE 0 multiply, 1 ignore, 2 ruts; LIT; WET (the view is wet
// and the mesh shows it); LOCAL_LIGHTS, how many point or spot lights reach the draw.
#ifndef COLOUR_USE
#define COLOUR_USE 0
#endif
#ifndef LIT
#define LIT 1
#endif
#ifndef WET
#define WET 0
#endif
#ifndef LOCAL_LIGHTS
#define LOCAL_LIGHTS 0
#endif
#ifdef VERTEX_SHADED
in vec4 vShade;
in float vFog;
#else
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
flat in vec4 vTint;
#endif
out vec4 fragColour;
uniform float uRutDarkening;
uniform float uWetness;   // 0 dry, 1 soaked
uniform vec3 uAmbient;
uniform vec3 uSunDir;     // towards the sun
uniform vec3 uSunColour;  // colour * intensity, zero when off
uniform vec4 uLightPos[MAX_LIGHTS];     // xyz position, w: 1 / range^2
uniform vec4 uLightDir[MAX_LIGHTS];     // xyz travel direction, w: cos of the outer half angle
uniform vec4 uLightColour[MAX_LIGHTS];  // rgb colour * intensity, a: 1 / (cos inner - cos outer)

#ifdef VERTEX_SHADED
void main() {
#if FOG_MODE == 0
    fragColour = vShade;
#else
    fragColour = vec4(mix(uFogColour, vShade.rgb, vFog), vShade.a);
#endif
}
#else
void main() {
    vec4 base = vTint;
#if COLOUR_USE == 0
    base *= vColour;
#elif COLOUR_USE == 2
    base.rgb *= mix(1.0 - uRutDarkening, 1.0, clamp(vColour.a, 0.0, 1.0));
#endif
#if WET
    // Wet ground is darker and catches the sun's glint.
    vec3 c = base.rgb * (1.0 - 0.4 * uWetness);
#else
    vec3 c = base.rgb;
#endif
#if LIT
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uSunColour * max(dot(n, uSunDir), 0.0);
#if LOCAL_LIGHTS
    // A constant count: the loop is unrolled and each light's uniforms are read once per block of
    // pixels instead of gathered per pixel.
    for (int i = 0; i < LOCAL_LIGHTS; ++i) {
        vec3 toLight = uLightPos[i].xyz - vWorld;
        float dd = dot(toLight, toLight);
        vec3 l = toLight * inversesqrt(max(dd, 1e-8));
        float r2 = dd * uLightPos[i].w;  // (distance / range)^2
        float fall = clamp(1.0 - r2, 0.0, 1.0);
        float att = fall * fall / (1.0 + 4.0 * r2);
        // The cone's soft edge; a point light's outer cosine is below -1, so it is 1 there.
        float k = clamp((dot(-l, uLightDir[i].xyz) - uLightDir[i].w) * uLightColour[i].a, 0.0, 1.0);
        att *= k * k * (3.0 - 2.0 * k);
        light += uLightColour[i].rgb * att * max(dot(n, l), 0.0);
    }
#endif
    c *= light;
#if WET
    vec3 h = normalize(uSunDir + normalize(uEye - vWorld));
    // pow(s, 60) by squaring: far cheaper than exp and log in software.
    float s = max(dot(n, h), 0.0), s4 = s * s * s * s, s8 = s4 * s4, s16 = s8 * s8;
    c += uSunColour * (s16 * s16 * s16 * s8 * s4 * 0.5 * uWetness);
#endif
#endif
    fragColour = vec4(applyFog(c, vWorld), base.a);
}
#endif
)";

// Needs no vertex buffer: three vertices numbered 0 to 2 give the corners (-1, -1), (3, -1) and
// (-1, 3). Its depth is exactly 1, so over a depth buffer cleared to 1 the test must accept equal
// values, or the sky would vanish. vRay is left unnormalised because only the raw difference
// interpolates linearly.
const char* const skyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
    // One triangle that covers the screen, on the far plane: drawn after the opaque world, only
    // where nothing else is. The ray from near to far is linear across the screen, so it is
    // interpolated rather than unprojected for every pixel.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// h is the sine of the ray's elevation. Upwards the horizon blends to the zenith colour, already
// 66% at h = 0.5; downwards it becomes pure ground colour at h = -1/6, about 10 degrees below the
// horizon. The test on h also keeps pow from a negative base, which GLSL leaves undefined. The
// exponents are sums: 512 + 64 + 16 + 8 makes 600 and 8 + 4 makes 12. uSunDir must be a unit
// vector towards the sun, or these powers would blow up or fade out.
const char* const skyFragment = R"(#version 330 core
in vec3 vRay;
out vec4 fragColour;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
void main() {
    vec3 dir = normalize(vRay);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, pow(h, 0.6)) : mix(uHorizon, uGround, clamp(-h * 6.0, 0.0, 1.0));
    // The sun's disc and glow, s^600 and s^12, by squaring: exp and log cost far more in software.
    float s = max(dot(dir, uSunDir), 0.0), s4 = s * s * s * s, s8 = s4 * s4, s16 = s8 * s8;
    float s64 = s16 * s16 * s16 * s16, s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    c += uSunColour * (s512 * s64 * s16 * s8 * 2.0 + s8 * s4 * 0.15);
    fragColour = vec4(c, 1.0);
}
)";

// Positions arrive already in world space, so there is no model matrix, and aPos also serves as
// the point from which fog distance is measured.
const char* const unlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColour;
out vec2 vUv;
void main() {
    vWorld = aPos;
    vColour = aColour;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// ROUND and FOG_MODE are both optional and can be added with withDefines and withFogMode. Without
// FOG_MODE the uFogMode uniform picks the formula at run time. Under ROUND the alpha falls with
// the squared distance from the centre: uv (0.5, 0.5) keeps half, and the corner (1, 1) would give
// -1 and is held at 0. Fog changes only the colour, so a distant sprite keeps its coverage.
const char* const unlitFragment = "#version 330 core\n" LOGHAUL_FOG_GLSL R"(
in vec3 vWorld;
in vec4 vColour;
in vec2 vUv;
out vec4 fragColour;
// ROUND: a soft round sprite over uv in [-1, 1]. Outside the circle it is fully transparent
// rather than discarded, which leaves the blended result the same and lets the depth test come
// before the shading.
void main() {
    vec4 c = vColour;
#ifdef ROUND
    c.a *= max(1.0 - dot(vUv, vUv), 0.0);
#endif
    fragColour = vec4(applyFog(c.rgb, vWorld), c.a);
}
)";

// aPos is measured from the top left with y downwards, in the units of uScreen, hence the flipped
// y. On a screen 800 wide, x = 200 maps to -0.5, and y = 0 maps to the top edge at 1. Flat outputs
// come from a single vertex of each triangle, so all corners of a quad must carry the same colour
// and shape.
const char* const canvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec4 aRect;   // xy: offset from the rect's centre, zw: half size
layout(location = 4) in vec2 aShape;  // x: corner radius, y: mode (0 solid, 1 image, 2 glyph)
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vRect;
// The same at every corner of a quad: not interpolated.
flat out vec4 vColour;
flat out vec2 vShape;
void main() {
    vUv = aUv;
    vColour = aColour;
    vRect = aRect;
    vShape = aShape;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The mode arrives as a float, so it is compared at 0.5 and 1.5, halfway between its values. Glyph
// coverage scales only alpha, while a picture multiplies all four channels. d is the signed
// distance to the rounded rectangle, negative inside. With half size (50, 20) and radius 8, the
// middle of the right edge gives d = 0 and half alpha, and the extreme corner gives about 3.3 and
// none. A radius of 0 skips this softening, so plain rectangles keep hard edges.
const char* const canvasFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vRect;
flat in vec4 vColour;
flat in vec2 vShape;
out vec4 fragColour;
uniform sampler2D uTexture;  // pictures (RGBA)
uniform sampler2D uAtlas;    // glyph coverage (one channel)
void main() {
    // Selects rather than branches: a software renderer would take every side of them on every
    // pixel anyway. Two units, always bound, so one compiled variant serves pictures and text.
    vec4 t = texture(uTexture, vUv);
    float g = texture(uAtlas, vUv).r;
    vec4 c = vColour * (vShape.y > 1.5 ? vec4(1.0, 1.0, 1.0, g) : (vShape.y > 0.5 ? t : vec4(1.0)));
    float radius = vShape.x;
    vec2 q = abs(vRect.xy) - vRect.zw + vec2(radius);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
    c.a *= radius > 0.0 ? clamp(0.5 - d, 0.0, 1.0) : 1.0;
    fragColour = c;
}
)";

}  // namespace render::shaders
