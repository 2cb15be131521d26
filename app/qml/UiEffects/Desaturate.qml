import QtGraphicalEffects 1.15 as Effects

// The scene graph runs on OpenGL here, so Qt Graphical Effects' own shaders draw it.
Effects.Desaturate {}
