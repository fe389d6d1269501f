begin
try
try x := 1; finally Free; end;
except
on E: EConvertError do Writeln('conv');
on E: Exception do begin Writeln(E.Message); raise; end;
else Writeln('other');
end;
end.
