# The music deck (the record look with its ring of bars) and the player's backdrop: their state,
# motion and gestures in plain C++, the painted layers, and the QML view that places them.
# Included by app/music/CMakeLists.txt, so paths are relative to app/.

target_include_directories(vexalune_app PRIVATE ${CMAKE_CURRENT_LIST_DIR})

target_sources(vexalune_app PRIVATE
    music/deck/music_deck_motion.h music/deck/music_deck_motion.cpp
    music/deck/music_ring_drag.h music/deck/music_ring_drag.cpp
    music/deck/music_deck_state.h music/deck/music_deck_state.cpp
    music/deck/music_wave_ring.h music/deck/music_wave_ring.cpp
    music/deck/music_record_layer.h music/deck/music_record_layer.cpp
    music/deck/music_backdrop.h music/deck/music_backdrop.cpp
)
qt_target_qml_sources(vexalune_app QML_FILES
    music/deck/MusicDeck.qml
)
