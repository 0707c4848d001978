# matice_npm_tree(): the npm packages that web/tools/package-lock.json pins
# (the page's compiler, puppeteer-core, axe-core, eslint and its own),
# installed by npm ci into the build's npm/ for the page and the lint alike,
# as the target npm_packages; sets npm_tree to that directory.
function(matice_npm_tree)
  set(tree ${CMAKE_BINARY_DIR}/npm)
  set(npm_tree ${tree} PARENT_SCOPE)
  if(TARGET npm_packages)
    return()
  endif()
  find_program(NPM npm REQUIRED)
  set(tools ${PROJECT_SOURCE_DIR}/web/tools)
  add_custom_command(OUTPUT ${tree}/node_modules/.package-lock.json
    COMMAND ${CMAKE_COMMAND} -E copy ${tools}/package.json ${tools}/package-lock.json ${tree}
    COMMAND ${NPM} ci --prefix ${tree} --no-audit --no-fund --loglevel=error
    DEPENDS ${tools}/package.json ${tools}/package-lock.json
    COMMENT "Installing the npm packages of web/tools/package-lock.json (npm ci)")
  add_custom_target(npm_packages ALL DEPENDS ${tree}/node_modules/.package-lock.json)
endfunction()
