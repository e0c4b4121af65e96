# Draws the sprites and icons afresh into OUT, then fails unless every committed file equals the
# generated one and the committed sprites are exactly the generated set.
set(GENERATED ${OUT})
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} ${SOURCES} ${OUT}/sprites ${OUT}/icons ${SHEET}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the generator failed")
endif()
file(GLOB generated_sprites RELATIVE ${GENERATED}/sprites ${GENERATED}/sprites/*.png)
file(GLOB committed_sprites RELATIVE ${SPRITES} ${SPRITES}/*.png)
list(SORT generated_sprites)
list(SORT committed_sprites)
if(NOT generated_sprites STREQUAL committed_sprites)
  message(FATAL_ERROR "committed sprites differ in names from the generated ones:\n"
                      "generated: ${generated_sprites}\ncommitted: ${committed_sprites}")
endif()
# Appends to `stale` every file of NAMES whose generated copy in FROM differs from the committed
# one in TO, named as LABEL/name.
function(append_differing FROM TO LABEL NAMES)
  foreach(name IN LISTS NAMES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FROM}/${name} ${TO}/${name}
                    RESULT_VARIABLE differs)
    if(differs)
      list(APPEND stale "${LABEL}/${name}")
    endif()
  endforeach()
  set(stale ${stale} PARENT_SCOPE)
endfunction()
set(stale "")
append_differing(${GENERATED}/sprites ${SPRITES} page/sprites "${generated_sprites}")
file(GLOB generated_icons RELATIVE ${GENERATED}/icons ${GENERATED}/icons/*)
append_differing(${GENERATED}/icons ${ICONS} icons "${generated_icons}")
if(stale)
  list(JOIN stale "\n  " stale_lines)
  message(FATAL_ERROR "committed files are not what the sources give (run the update-sprites target):\n  ${stale_lines}")
endif()
list(LENGTH generated_sprites count)
message(STATUS "${count} sprites and the icons match their sources")
