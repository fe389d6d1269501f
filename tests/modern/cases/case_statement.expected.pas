begin
  case c of
    'a'..'z', 'A': Writeln('letter');
    1:
    begin
      x := 1;
      y := 2;
    end;
    2: if a then b else c;
    3: case d of
        4: e;
      end;
    else
      Writeln('none');
      Halt;
  end;
  case k of
    1: x;
    otherwise
      y;
  end;
end.
