" Run by the editors test in vim -es or nvim --headless: editors/vim/plugin/kolvexfmt.vim
" formats a whole buffer, a range of another, a Latin 1 file, and one that kolvexfmt refuses; the files are
" written (or, for the refused one, only its state is) and the messages saved to $RESULT.
execute 'set runtimepath^=' . fnameescape($EDITORS_DIR . '/vim')
runtime plugin/kolvexfmt.vim
let g:kolvexfmt_command = $KOLVEXFMT

execute 'edit ' . fnameescape($WHOLE_FILE)
KolvexFormat
write

execute 'edit ' . fnameescape($RANGE_FILE)
5,6KolvexFormat
write

execute 'edit ' . fnameescape($ENCODED_FILE)
KolvexFormat
write

execute 'edit ' . fnameescape($BAD_FILE)
let s:before = getline(1, '$')
KolvexFormat
let s:result = ['unchanged=' . (getline(1, '$') ==# s:before), 'modified=' . &modified]
call writefile(s:result + split(execute('messages'), "\n"), $RESULT)
qall!
