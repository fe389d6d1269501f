" kolvexfmt for Vim and Neovim. :KolvexFormat formats the buffer, :'<,'>KolvexFormat the
" lines selected (with the indentation that their context gives them), exactly as kolvexfmt
" formats the file: the buffer goes through kolvexfmt --stdin-filepath, so the settings of
" the file's kolvexfmt.toml apply. The buffer is replaced only when kolvexfmt ends with exit
" code 0; on a refusal its message is shown and the text stays as it was.
"
" Install: copy this file into ~/.vim/plugin/ (Neovim: ~/.config/nvim/plugin/), or add
" editors/vim to 'runtimepath'.
"   let g:kolvexfmt_command = '/usr/bin/kolvexfmt'   " the program, when not on PATH
"   let g:kolvexfmt_on_save = 1                     " format Pascal buffers when written
if exists('g:loaded_kolvexfmt')
  finish
endif
let g:loaded_kolvexfmt = 1

function! s:Format(first, last) abort
  let l:args = [get(g:, 'kolvexfmt_command', 'kolvexfmt')]
  let l:path = expand('%:p')
  if !empty(l:path)
    call extend(l:args, ['--stdin-filepath', l:path])
  endif
  if a:first > 1 || a:last < line('$')
    call extend(l:args, ['--lines', a:first . ':' . a:last])
  endif
  " Standard error apart: the messages must not become the text.
  let l:errors = tempname()
  let l:command = join(map(copy(l:args), 'shellescape(v:val)')) . ' 2>' . shellescape(l:errors)
  " kolvexfmt gets the bytes that writing the buffer would give: in the file's encoding,
  " with its byte order mark, so that it formats as it would format the file.
  let l:input = getline(1, '$')
  let l:convert = !empty(&fileencoding) && &fileencoding !=# &encoding
  let l:sent = l:convert ? map(copy(l:input), 'iconv(v:val, &encoding, &fileencoding)') : copy(l:input)
  if &bomb && !empty(l:sent) && &fileencoding =~? '^utf-\?8$'
    let l:sent[0] = "\xef\xbb\xbf" . l:sent[0]
  endif
  let l:output = systemlist(l:command, l:sent)
  let l:status = v:shell_error
  let l:messages = filereadable(l:errors) ? readfile(l:errors) : []
  call delete(l:errors)
  if l:status != 0
    echohl ErrorMsg
    for l:line in empty(l:messages) ? ['kolvexfmt: exit code ' . l:status] : l:messages
      echomsg l:line
    endfor
    echohl None
    return
  endif
  " The buffer's 'fileformat' decides the line ends written, 'bomb' the byte order mark.
  call map(l:output, 'substitute(v:val, "\r$", "", "")')
  if !empty(l:output) && l:output[0][:2] ==# "\xef\xbb\xbf"
    let l:output[0] = l:output[0][3:]
  endif
  if l:convert
    call map(l:output, 'iconv(v:val, &fileencoding, &encoding)')
  endif
  if l:output ==# l:input
    return
  endif
  let l:view = winsaveview()
  if len(l:output) < line('$')
    silent execute (len(l:output) + 1) . ',$delete _'
  endif
  call setline(1, l:output)
  call winrestview(l:view)
endfunction

command! -range=% -bar KolvexFormat call s:Format(<line1>, <line2>)

augroup kolvexfmt
  autocmd!
  autocmd BufWritePre *.pas,*.pp,*.inc,*.dpr,*.lpr,*.dpk
        \ if get(g:, 'kolvexfmt_on_save', 0) | execute 'KolvexFormat' | endif
augroup END
