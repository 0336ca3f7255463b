// SPDX-License-Identifier: GPL-3.0-or-later
// The listener's own stations ("我的电台") and the directory search ("搜索电台") of the program's
// own site. Every change goes to the program's site server, which keeps the list; every text is
// put into the page as text, never as markup.
window.QuilloraMyStations = function (site) {
  var stations = [];
  var editing = -1;
  var section = site.groupSection('我的电台');
  section.id = 'my-stations';
  var listElement = section.querySelector('ul');
  var notice = element('p', 'notice');
  section.appendChild(notice);

  function element(tag, className, text) {
    var made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function button(caption, action, name) {
    var made = element('button', 'small', caption);
    made.type = 'button';
    if (name) made.name = name;
    made.addEventListener('click', action);
    return made;
  }

  function say(text, failed) {
    notice.textContent = text || '';
    notice.className = failed ? 'notice failed' : 'notice';
  }

  // --- the form: add and edit ---
  var form = element('form', 'station-form');
  var fields = {};
  function field(name, caption, control) {
    var label = element('label', '', caption);
    control.name = name;
    label.appendChild(control);
    form.appendChild(label);
    fields[name] = control;
  }
  field('name', '名称', element('input'));
  field('stream', '直播地址', element('input'));
  fields.stream.type = 'url';
  fields.stream.placeholder = 'https://';
  var format = element('select');
  ['auto', 'mp3', 'aac', 'hls'].forEach(function (value) {
    var option = element('option', '', value);
    option.value = value;
    format.appendChild(option);
  });
  field('format', '格式', format);
  field('language', '语言', element('input'));
  field('description', '简介', element('input'));
  var submit = element('button', '', '添加电台');
  submit.type = 'submit';
  submit.name = 'add';
  form.appendChild(submit);
  form.addEventListener('submit', function (event) {
    event.preventDefault();
    var station = {};
    Object.keys(fields).forEach(function (name) { station[name] = fields[name].value; });
    var next = stations.slice();
    if (editing >= 0) next[editing] = station; else next.push(station);
    save(next, function () { clearForm(); say('已保存：' + station.name); });
  });
  section.appendChild(form);

  function clearForm() {
    editing = -1;
    form.reset();
    submit.textContent = '添加电台';
  }

  // --- import and export ---
  var files = element('div', 'station-files');
  var chooser = element('input');
  chooser.type = 'file';
  chooser.name = 'import';
  chooser.accept = '.json,.m3u,.m3u8,.pls';
  chooser.addEventListener('change', function () {
    var file = chooser.files[0];
    if (!file) return;
    var kind = /\.pls$/i.test(file.name) ? 'pls' : /\.m3u8?$/i.test(file.name) ? 'm3u' : 'json';
    file.text().then(function (text) {
      site.sendJson('POST', '/api/stations/import?format=' + kind, text, function (status, answer) {
        chooser.value = '';
        if (status !== 200) return say('导入失败：' + (answer.error || status), true);
        show(answer);
        say('已导入 ' + answer.added + ' 个电台');
      });
    });
  });
  var importLabel = element('label', '', '导入');
  importLabel.appendChild(chooser);
  files.appendChild(importLabel);
  ['json', 'm3u', 'pls'].forEach(function (kind) {
    files.appendChild(button('导出 ' + kind.toUpperCase(), function () {
      window.location.href = '/api/stations/export?format=' + kind;
      say('已导出到下载文件夹');
    }, 'export-' + kind));
  });
  section.appendChild(files);

  // --- the list ---
  function show(answer) {
    stations = answer.stations || [];
    while (listElement.firstChild) listElement.removeChild(listElement.firstChild);
    stations.forEach(function (station, index) {
      var item = site.stationItem(station);
      item.appendChild(button('编辑', function () { edit(index); }, 'edit'));
      item.appendChild(button('删除', function () { remove(index); }, 'remove'));
      item.appendChild(button('上移', function () { move(index, -1); }, 'up'));
      item.appendChild(button('下移', function () { move(index, 1); }, 'down'));
      listElement.appendChild(item);
    });
    if (answer.problem) say(answer.problem, true);
  }

  function save(next, done) {
    site.sendJson('PUT', '/api/stations', {stations: next}, function (status, answer) {
      if (status !== 200) return say('无法保存：' + (answer.error || status), true);
      show(answer);
      if (done) done();
    });
  }

  function edit(index) {
    editing = index;
    Object.keys(fields).forEach(function (name) { fields[name].value = stations[index][name] || ''; });
    if (!fields.format.value) fields.format.value = 'auto';
    submit.textContent = '保存修改';
  }

  function remove(index) {
    var next = stations.slice();
    next.splice(index, 1);
    clearForm();
    save(next);
  }

  function move(index, step) {
    var to = index + step;
    if (to < 0 || to >= stations.length) return;
    var next = stations.slice();
    var moved = next.splice(index, 1)[0];
    next.splice(to, 0, moved);
    clearForm();
    save(next);
  }

  // --- the directory search ---
  var search = element('section', 'group search');
  search.id = 'station-search';
  search.appendChild(element('h2', '', '搜索电台'));
  var searchForm = element('form', 'search-form');
  var by = element('select');
  [['name', '名称'], ['language', '语言'], ['tag', '标签（如 news、learning）']].forEach(function (pair) {
    var option = element('option', '', pair[1]);
    option.value = pair[0];
    by.appendChild(option);
  });
  by.name = 'field';
  var words = element('input');
  words.name = 'q';
  words.type = 'search';
  words.placeholder = '搜索电台';
  var go = element('button', '', '搜索');
  go.type = 'submit';
  searchForm.appendChild(by);
  searchForm.appendChild(words);
  searchForm.appendChild(go);
  search.appendChild(searchForm);
  var searchNotice = element('p', 'notice');
  search.appendChild(searchNotice);
  var results = element('ul', 'results');
  search.appendChild(results);
  searchForm.addEventListener('submit', function (event) {
    event.preventDefault();
    if (!words.value.trim()) return;
    searchNotice.className = 'notice';
    searchNotice.textContent = '正在搜索……';
    site.getJson('/api/directory?field=' + encodeURIComponent(by.value) + '&q=' +
      encodeURIComponent(words.value.trim()), function (status, answer) {
      while (results.firstChild) results.removeChild(results.firstChild);
      if (status !== 200 || !answer) {
        searchNotice.className = 'notice failed';
        searchNotice.textContent = (answer && answer.error) || '无法连接电台目录：请检查网络连接';
        return;
      }
      searchNotice.textContent = '找到 ' + answer.stations.length + ' 个电台';
      answer.stations.forEach(showResult);
    });
  });

  function showResult(found) {
    var item = element('li', 'result');
    if (found.icon) {
      var icon = element('img', 'icon');
      icon.alt = '';
      icon.referrerPolicy = 'no-referrer';
      icon.addEventListener('error', function () { icon.style.visibility = 'hidden'; });
      icon.src = found.icon;
      item.appendChild(icon);
    }
    item.appendChild(element('span', 'result-name', found.name));
    var facts = [found.country, found.language, found.codec, found.bitrate ? found.bitrate + ' kbps' : '']
      .filter(function (fact) { return fact; }).join(' · ');
    item.appendChild(element('span', 'result-facts', facts));
    var station = {
      name: found.name, stream: found.stream, format: found.hls ? 'hls' : 'auto',
      language: found.language || '', description: [found.country, found.codec].filter(Boolean).join(' ')
    };
    item.appendChild(button('播放', function () { site.play(station, null); }, 'play'));
    item.appendChild(button('添加到我的电台', function () {
      save(stations.concat([station]), function () { say('已添加：' + station.name); });
    }, 'add'));
    results.appendChild(item);
  }

  return {
    // Only the program's own browser may reach the list: elsewhere (another browser, a site
    // without it) the page shows its catalogue alone.
    load: function (done) {
      site.getJson('/api/stations', function (status, answer) {
        if (status === 403 || status === 404) return done();
        site.list.insertBefore(section, site.list.firstChild);
        site.list.parentNode.appendChild(search);
        if (status === 200 && answer) show(answer);
        else say('无法读取我的电台', true);
        done();
      });
    }
  };
};
