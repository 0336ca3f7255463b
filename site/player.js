// SPDX-License-Identifier: GPL-3.0-or-later
// Lists the stations of stations.json as links; a click plays the station in the page's player.
// HLS streams (.m3u8) play natively where the engine can, otherwise through hls.js; plain
// streams (MP3, AAC, Ogg) through the audio element. A stream that fails says so and the page
// stays usable; a station without a known stream is shown greyed with the reason.
//
// The player marks what it does on the document element (data-playback: connecting, playing,
// failed, stopped; data-playback-reason), so the program can tell the listener why a station
// did not start, and keeps the station it plays in the page's address, so that a reloaded page
// plays it again. Where the program's own site answers for them (only in the program itself) the
// listener's own stations come first, under "我的电台", and a search box finds more in a public
// directory.
(function () {
  var list = document.getElementById('stations');
  var player = document.getElementById('player');
  var now = document.getElementById('now');
  if (!list || !player) return;
  var groups = (list.getAttribute('data-groups') || 'english').split(',');
  var hls = null;
  var current = null;
  var stopped = false;
  var root = document.documentElement;

  function mark(state, reason) {
    root.dataset.playback = state;
    root.dataset.playbackReason = reason || '';
  }

  function rememberPlaying(station) {
    var address = location.pathname + location.search + (station ? '#play=' + encodeURIComponent(station.name) : '');
    try { history.replaceState(null, '', address); } catch (e) {}
  }

  function isHls(station) {
    return station.format === 'hls' || /\.m3u8(\?|$)/i.test(station.stream);
  }

  // Stopping listening takes the player's source away. Noticed at once, before the HLS client
  // could take it for a failure and attach the stream again, the client goes and nothing plays.
  var sourceWatch = new MutationObserver(function () {
    if (player.getAttribute('src')) return;
    stopped = true;
    dropHls();
    mark('stopped');
    rememberPlaying(null);
  });
  sourceWatch.observe(player, {attributes: true, attributeFilter: ['src']});

  function dropHls() {
    if (hls) {
      hls.destroy();
      hls = null;
      sourceWatch.takeRecords(); // the client's own removal of the source is no stop
    }
  }

  function failed(station, reason) {
    if (current !== station) return;
    dropHls();
    now.textContent = '无法播放：' + station.name + (reason ? '（' + reason + '）' : '');
    now.className = 'now failed';
    mark('failed', reason);
    rememberPlaying(null);
  }

  function mediaReason() {
    var error = player.error;
    if (!error) return '';
    var reasons = {1: '已中止', 2: '网络错误', 3: '无法解码', 4: '不支持的格式或地址无效'};
    return reasons[error.code] || error.message || '';
  }

  function play(station, link) {
    var playing = list.querySelectorAll('a.playing');
    for (var i = 0; i < playing.length; i++) playing[i].classList.remove('playing');
    if (link) link.classList.add('playing');
    current = station;
    stopped = false;
    dropHls();
    now.className = 'now';
    now.textContent = '正在连接：' + station.name;
    mark('connecting');
    rememberPlaying(station);
    if (isHls(station) && !player.canPlayType('application/vnd.apple.mpegurl')) {
      if (!(window.Hls && window.Hls.isSupported())) return failed(station, '浏览器不支持 HLS');
      hls = new window.Hls();
      hls.on(window.Hls.Events.ERROR, function (event, data) {
        if (data.fatal) failed(station, data.details || data.type);
      });
      hls.on(window.Hls.Events.MANIFEST_PARSED, function () { start(station); });
      hls.loadSource(station.stream);
      hls.attachMedia(player);
      return;
    }
    player.src = station.stream;
    start(station);
  }

  function start(station) {
    var started = player.play();
    if (started && started.then) {
      started.then(function () {
        if (current !== station) return;
        now.textContent = '正在播放：' + station.name;
        mark('playing');
      }, function (error) { failed(station, mediaReason() || (error && error.message)); });
    }
  }

  player.addEventListener('error', function () {
    if (current && !hls) failed(current, mediaReason());
  });
  // Until the next station is chosen, nothing starts the player again.
  player.addEventListener('play', function () {
    if (stopped) player.pause();
  });

  function stationItem(station) {
    var li = document.createElement('li');
    if (!station.stream) {
      // Not a link: a click could only fail.
      var unavailable = document.createElement('span');
      unavailable.className = 'unavailable';
      unavailable.textContent = station.name;
      unavailable.title = station.reason || '暂无直播地址';
      li.appendChild(unavailable);
    } else {
      var a = document.createElement('a');
      a.href = '#';
      a.textContent = station.name;
      a.title = station.description || station.name;
      a.addEventListener('click', function (event) { event.preventDefault(); play(station, a); });
      li.appendChild(a);
    }
    return li;
  }

  function groupSection(title) {
    var section = document.createElement('section');
    section.className = 'group';
    var heading = document.createElement('h2');
    heading.textContent = title;
    section.appendChild(heading);
    var ul = document.createElement('ul');
    ul.className = 'stations';
    section.appendChild(ul);
    return section;
  }

  function render(data) {
    groups.forEach(function (id) {
      var group = data.groups.filter(function (g) { return g.id === id; })[0];
      if (!group) return;
      var section = groupSection(group.title);
      var ul = section.querySelector('ul');
      group.stations.forEach(function (station) { ul.appendChild(stationItem(station)); });
      list.appendChild(section);
    });
  }

  // A station the page was playing before it was loaded again plays again.
  function resumeRemembered() {
    var wanted = /^#play=(.*)$/.exec(location.hash);
    if (!wanted) return;
    var name = decodeURIComponent(wanted[1]);
    var anchors = list.querySelectorAll('a');
    for (var i = 0; i < anchors.length; i++)
      if (anchors[i].textContent === name) return anchors[i].click();
  }

  function getJson(address, done) {
    var request = new XMLHttpRequest();
    request.open('GET', address);
    request.onload = function () {
      var answer = null;
      try { answer = JSON.parse(request.responseText); } catch (e) {}
      done(request.status, answer);
    };
    request.onerror = function () { done(0, null); };
    request.send();
  }

  function sendJson(method, address, body, done) {
    var request = new XMLHttpRequest();
    request.open(method, address);
    request.setRequestHeader('Content-Type', typeof body === 'string' ? 'text/plain' : 'application/json');
    request.onload = function () {
      var answer = null;
      try { answer = JSON.parse(request.responseText); } catch (e) {}
      done(request.status, answer || {});
    };
    request.onerror = function () { done(0, {error: '程序没有回应'}); };
    request.send(typeof body === 'string' ? body : JSON.stringify(body));
  }

  var mine = window.QuilloraMyStations ? window.QuilloraMyStations({
    list: list, play: play, stationItem: stationItem, groupSection: groupSection,
    getJson: getJson, sendJson: sendJson
  }) : null;

  var pending = 2;
  function listed() {
    if (--pending > 0) return;
    root.dataset.stations = 'listed';
    resumeRemembered();
  }

  mark('');
  getJson('/stations.json', function (status, data) {
    if (status === 200 && data) render(data);
    listed();
  });
  if (mine) mine.load(listed); else listed();
})();
